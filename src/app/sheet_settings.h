// The merged file's sheet layout as the options dialog offers it and the
// user's settings keep it.
#pragma once

#include <string>

#include "app/image_options_settings.h"
#include "pdf/merge/sheet_writer.h"

inline constexpr const char16_t* kSheetLayoutLabel = u"合并排版：";
inline constexpr const char16_t* kCutLinesLabel = u"裁剪线";

// 每页一份, 每张A4两份, 每张A4四份.
const char16_t* SheetLayoutLabel(SheetLayout layout);
inline constexpr SheetLayout kSheetLayouts[] = {SheetLayout::OnePerPage, SheetLayout::TwoPerSheet,
                                                SheetLayout::FourPerSheet};

// A missing or damaged value takes its default, the other is kept.
SheetOptions ReadSheetOptions(const SettingReader& read);
void WriteSheetOptions(const SheetOptions& options, const SettingWriter& write);
