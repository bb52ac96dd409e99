/*
 * Translates sheet options to and from short setting strings and gives each layout its label.
 */
#include "app/sheet_settings.h"

namespace {

constexpr char16_t kLayout[] = u"SheetLayout";
constexpr char16_t kCutLines[] = u"CutLines";

}  // namespace

const char16_t* SheetLayoutLabel(SheetLayout layout) {
  switch (layout) {
    case SheetLayout::TwoPerSheet: return u"每张A4两份";
    case SheetLayout::FourPerSheet: return u"每张A4四份";
    case SheetLayout::OnePerPage: break;
  }
  return u"每页一份";
}

SheetOptions ReadSheetOptions(const SettingReader& read) {
  SheetOptions options;
  // Any text but "2" or "4", including the "1" written for one per page, leaves the layout
  // SheetOptions starts with.
  const std::u16string layout = read(kLayout);
  if (layout == u"2") options.layout = SheetLayout::TwoPerSheet;
  if (layout == u"4") options.layout = SheetLayout::FourPerSheet;
  // Only the exact text "off" changes the default, so a missing value keeps it.
  if (read(kCutLines) == u"off") options.cutLines = false;
  return options;
}

void WriteSheetOptions(const SheetOptions& options, const SettingWriter& write) {
  write(kLayout, options.layout == SheetLayout::TwoPerSheet    ? u"2"
                 : options.layout == SheetLayout::FourPerSheet ? u"4"
                                                               : u"1");
  write(kCutLines, options.cutLines ? u"on" : u"off");
}
