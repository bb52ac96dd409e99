// How image inputs are laid out on their pages and how large their files
// may be: the choices a user makes in the window's options dialog or on the
// command line. The default of each is the program's plain behaviour: the
// page is the image at its own physical size, its data lossless.
#pragma once

#include <string>
#include <string_view>

enum class PageSizeChoice { Original, A4, A3, Letter };
enum class PageOrientation { Auto, Portrait, Landscape };
enum class PageFit { Contain, Cover };
enum class ImageSizeChoice { Original, Standard, Small };

struct ImageOptions {
  PageSizeChoice pageSize = PageSizeChoice::Original;
  // Fixed page sizes only: 自动 takes the upright image's shape.
  PageOrientation orientation = PageOrientation::Auto;
  PageFit fit = PageFit::Contain;
  int marginMm = 0;  // one of kPageMarginsMm
  ImageSizeChoice size = ImageSizeChoice::Original;

  bool operator==(const ImageOptions&) const = default;
};

inline constexpr int kPageMarginsMm[] = {0, 5, 10, 20};

// The spelling of each choice on the command line and in the saved
// settings ("a4", "landscape", "cover", "small"); a margin is its number of
// millimetres. Parse* leave `out` untouched and return false on anything
// else, case included.
std::u16string_view ChoiceName(PageSizeChoice value);
std::u16string_view ChoiceName(PageOrientation value);
std::u16string_view ChoiceName(PageFit value);
std::u16string_view ChoiceName(ImageSizeChoice value);
bool ParseChoice(std::u16string_view text, PageSizeChoice& out);
bool ParseChoice(std::u16string_view text, PageOrientation& out);
bool ParseChoice(std::u16string_view text, PageFit& out);
bool ParseChoice(std::u16string_view text, ImageSizeChoice& out);
// One of kPageMarginsMm written in decimal digits only.
bool ParseMarginMm(std::u16string_view text, int& out);

// The labels the dialog shows for each choice.
std::u16string_view ChoiceLabel(PageSizeChoice value);
std::u16string_view ChoiceLabel(PageOrientation value);
std::u16string_view ChoiceLabel(PageFit value);
std::u16string_view ChoiceLabel(ImageSizeChoice value);

// The status line's note on the active options, empty when every choice is
// the default: "页面：A4 适应，10 mm；压缩：标准", either half alone when
// the other is the default.
std::u16string ImageOptionsNote(const ImageOptions& options);
