#include "convert/image_options.h"


#include "base/format.h"

namespace {

template <typename E>
struct Choice {
  E value;
  std::u16string_view name;
  std::u16string_view label;
};

constexpr Choice<PageSizeChoice> kPageSizes[] = {{PageSizeChoice::Original, u"original", u"原始尺寸"},
                                                 {PageSizeChoice::A4, u"a4", u"A4"},
                                                 {PageSizeChoice::A3, u"a3", u"A3"},
                                                 {PageSizeChoice::Letter, u"letter", u"Letter"}};
constexpr Choice<PageOrientation> kOrientations[] = {{PageOrientation::Auto, u"auto", u"自动"},
                                                     {PageOrientation::Portrait, u"portrait", u"纵向"},
                                                     {PageOrientation::Landscape, u"landscape", u"横向"}};
constexpr Choice<PageFit> kFits[] = {{PageFit::Contain, u"contain", u"适应页面"},
                                     {PageFit::Cover, u"cover", u"铺满页面"}};
constexpr Choice<ImageSizeChoice> kSizes[] = {{ImageSizeChoice::Original, u"original", u"原图"},
                                              {ImageSizeChoice::Standard, u"standard", u"标准"},
                                              {ImageSizeChoice::Small, u"small", u"小"}};

template <typename E, std::size_t N>
const Choice<E>& Find(const Choice<E> (&table)[N], E value) {
  for (const Choice<E>& c : table)
    if (c.value == value) return c;
  return table[0];
}

template <typename E, std::size_t N>
bool Parse(const Choice<E> (&table)[N], std::u16string_view text, E& out) {
  for (const Choice<E>& c : table) {
    if (c.name == text) {
      out = c.value;
      return true;
    }
  }
  return false;
}

}  // namespace

std::u16string_view ChoiceName(PageSizeChoice value) { return Find(kPageSizes, value).name; }
std::u16string_view ChoiceName(PageOrientation value) { return Find(kOrientations, value).name; }
std::u16string_view ChoiceName(PageFit value) { return Find(kFits, value).name; }
std::u16string_view ChoiceName(ImageSizeChoice value) { return Find(kSizes, value).name; }
bool ParseChoice(std::u16string_view text, PageSizeChoice& out) { return Parse(kPageSizes, text, out); }
bool ParseChoice(std::u16string_view text, PageOrientation& out) { return Parse(kOrientations, text, out); }
bool ParseChoice(std::u16string_view text, PageFit& out) { return Parse(kFits, text, out); }
bool ParseChoice(std::u16string_view text, ImageSizeChoice& out) { return Parse(kSizes, text, out); }
std::u16string_view ChoiceLabel(PageSizeChoice value) { return Find(kPageSizes, value).label; }
std::u16string_view ChoiceLabel(PageOrientation value) { return Find(kOrientations, value).label; }
std::u16string_view ChoiceLabel(PageFit value) { return Find(kFits, value).label; }
std::u16string_view ChoiceLabel(ImageSizeChoice value) { return Find(kSizes, value).label; }

bool ParseMarginMm(std::u16string_view text, int& out) {
  // Two digits at most: no value of the list is longer, and no overflow.
  if (text.empty() || text.size() > 2) return false;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  for (int m : kPageMarginsMm) {
    if (m == value) {
      out = value;
      return true;
    }
  }
  return false;
}

std::u16string ImageOptionsNote(const ImageOptions& options) {
  const ImageOptions defaults;
  std::u16string page;
  if (options.pageSize != defaults.pageSize || options.marginMm != defaults.marginMm) {
    page = u"页面：";
    page += ChoiceLabel(options.pageSize);
    if (options.pageSize != PageSizeChoice::Original) {
      if (options.orientation != PageOrientation::Auto) {
        page += u" ";
        page += ChoiceLabel(options.orientation);
      }
      page += u" ";
      page += options.fit == PageFit::Contain ? u"适应" : u"铺满";
    }
    page += FormatText(u"，%d mm", options.marginMm);
  }
  std::u16string size;
  if (options.size != defaults.size) size = u"压缩：" + std::u16string(ChoiceLabel(options.size));
  if (!page.empty() && !size.empty()) return page + u"；" + size;
  return page + size;
}
