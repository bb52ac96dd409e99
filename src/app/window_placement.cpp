#include "app/window_placement.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "base/format.h"

std::u16string FormatPlacement(const LayoutRect& outer) {
  return FormatText(u"%d,%d,%d,%d", outer.x, outer.y, outer.width, outer.height);
}

std::optional<LayoutRect> ParsePlacement(std::u16string_view text) {
  std::string ascii;
  for (char16_t c : text) {
    if (c != u',' && c != u'-' && (c < u'0' || c > u'9')) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  int values[4];
  const char* at = ascii.data();
  const char* end = ascii.data() + ascii.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
    const auto [next, error] = std::from_chars(at, end, values[i]);
    if (error != std::errc{}) return std::nullopt;
    at = next;
  }
  if (at != end || values[2] <= 0 || values[3] <= 0) return std::nullopt;
  return LayoutRect{values[0], values[1], values[2], values[3]};
}

bool PlacementFits(const LayoutRect& outer, LayoutSize minimum, std::span<const LayoutRect> workAreas) {
  if (outer.width < minimum.width || outer.height < minimum.height) return false;
  return std::any_of(workAreas.begin(), workAreas.end(), [&](const LayoutRect& area) {
    return outer.x >= area.x && outer.y >= area.y && outer.Right() <= area.Right() &&
           outer.Bottom() <= area.Bottom();
  });
}

LayoutSize FitToWorkArea(LayoutSize wanted, LayoutSize minimum, const LayoutRect& workArea) {
  return LayoutSize{std::max(minimum.width, std::min(wanted.width, workArea.width)),
                    std::max(minimum.height, std::min(wanted.height, workArea.height))};
}
