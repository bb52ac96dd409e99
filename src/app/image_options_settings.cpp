/*
 * Converts image options to and from named text settings through callbacks, so the storage behind
 * them is the caller's choice, and builds the status note that mentions them.
 */
#include "app/image_options_settings.h"

#include "app/window_layout.h"
#include "base/format.h"

namespace {

// Reading and writing share these names; changing one leaves values saved under the old name
// unread.
constexpr char16_t kPageSize[] = u"PageSize";
constexpr char16_t kOrientation[] = u"Orientation";
constexpr char16_t kFit[] = u"Fit";
constexpr char16_t kMargin[] = u"MarginMm";
constexpr char16_t kSize[] = u"ImageSize";

}  // namespace

// Starts from the default options and parses each field separately, so one bad text does not
// disturb the others.
ImageOptions ReadImageOptions(const SettingReader& read) {
  ImageOptions options;
  ParseChoice(read(kPageSize), options.pageSize);
  ParseChoice(read(kOrientation), options.orientation);
  ParseChoice(read(kFit), options.fit);
  ParseMarginMm(read(kMargin), options.marginMm);
  ParseChoice(read(kSize), options.size);
  return options;
}

void WriteImageOptions(const ImageOptions& options, const SettingWriter& write) {
  write(kPageSize, ChoiceName(options.pageSize));
  write(kOrientation, ChoiceName(options.orientation));
  write(kFit, ChoiceName(options.fit));
  write(kMargin, FormatText(u"%d", options.marginMm));
  write(kSize, ChoiceName(options.size));
}

std::u16string SupportNoteWith(const ImageOptions& options) {
  const std::u16string note = ImageOptionsNote(options);
  if (note.empty()) return kSupportNoteText;
  return note + u"　" + kSupportNoteText;
}
