// The window's remembered size and position: one setting holding
// "x,y,width,height" of the outer window in screen pixels, restored only
// when the whole rectangle lies on one of the screens present now.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/window_geometry.h"

// The setting's name (registry value on Windows, settings key on Linux).
inline constexpr const char16_t* kSettingWindowPlacement = u"WindowPlacement";

std::u16string FormatPlacement(const LayoutRect& outer);
// Null for anything but four integers separated by commas, or a width or
// height that is not positive.
std::optional<LayoutRect> ParsePlacement(std::u16string_view text);

// Whether `outer` lies wholly inside one of `workAreas` and is at least
// `minimum` big.
bool PlacementFits(const LayoutRect& outer, LayoutSize minimum, std::span<const LayoutRect> workAreas);

// The start size fitted to a screen's work area: `wanted`, or as much of it
// as the work area holds (never below `minimum`, which wins).
LayoutSize FitToWorkArea(LayoutSize wanted, LayoutSize minimum, const LayoutRect& workArea);
