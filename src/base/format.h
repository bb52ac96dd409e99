// printf-style formatting over UTF-16, independent of any locale.
//
// Conversions: %s (wide text), %d (signed 32-bit), %lu (unsigned 32-bit),
// %llu (unsigned 64-bit), %lld (signed 64-bit), an optional '0' flag and width
// (%04d, %010lld), and %%. The format is checked against the argument types at
// compile time: an int given to %lld, or a size_t given to %d, does not build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

struct FormatArg {
  enum class Kind : std::uint8_t { Text, I32, U32, U64, I64 };
  Kind kind = Kind::Text;
  std::u16string_view text;
  std::uint64_t bits = 0;  // the integer, two's complement for the signed kinds
};

namespace format_detail {

template <typename T>
consteval FormatArg::Kind KindOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, std::u16string> || std::is_same_v<U, std::u16string_view> ||
                std::is_same_v<std::decay_t<U>, const char16_t*> ||
                std::is_same_v<std::decay_t<U>, char16_t*>) {
    return FormatArg::Kind::Text;
  } else {
    static_assert(std::is_integral_v<U> && !std::is_same_v<U, bool> &&
                      !std::is_same_v<U, char16_t> && !std::is_same_v<U, char>,
                  "FormatText takes wide text and integers only");
    static_assert(sizeof(U) <= 8, "integer too wide");
    if constexpr (std::is_signed_v<U>) {
      return sizeof(U) <= 4 ? FormatArg::Kind::I32 : FormatArg::Kind::I64;
    } else {
      return sizeof(U) <= 4 ? FormatArg::Kind::U32 : FormatArg::Kind::U64;
    }
  }
}

template <typename T>
FormatArg MakeArg(const T& value) {
  constexpr FormatArg::Kind kind = KindOf<T>();
  FormatArg arg;
  arg.kind = kind;
  if constexpr (kind == FormatArg::Kind::Text) {
    arg.text = std::u16string_view(value);
  } else if constexpr (std::is_signed_v<std::remove_cvref_t<T>>) {
    arg.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  } else {
    arg.bits = static_cast<std::uint64_t>(value);
  }
  return arg;
}

// One parsed conversion; `kind` is what the conversion consumes.
struct Conversion {
  bool zeroPad = false;
  std::size_t width = 0;
  FormatArg::Kind kind = FormatArg::Kind::Text;
  std::size_t end = 0;  // index just past the conversion
  bool literalPercent = false;
  bool valid = false;
};

// Parses the conversion starting at fmt[pos] == '%'.
constexpr Conversion ParseConversion(std::u16string_view fmt, std::size_t pos) {
  Conversion s;
  std::size_t i = pos + 1;
  if (i < fmt.size() && fmt[i] == u'%') {
    s.literalPercent = s.valid = true;
    s.end = i + 1;
    return s;
  }
  if (i < fmt.size() && fmt[i] == u'0') {
    s.zeroPad = true;
    ++i;
  }
  while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
    s.width = s.width * 10 + static_cast<std::size_t>(fmt[i] - u'0');
    ++i;
  }
  int longs = 0;
  while (i < fmt.size() && fmt[i] == u'l' && longs < 2) {
    ++longs;
    ++i;
  }
  if (i >= fmt.size()) return s;
  char16_t conv = fmt[i];
  s.end = i + 1;
  if (conv == u's' && longs == 0) {
    s.kind = FormatArg::Kind::Text;
    s.valid = true;
  } else if (conv == u'd') {
    s.kind = longs == 2 ? FormatArg::Kind::I64 : FormatArg::Kind::I32;
    s.valid = longs != 1;
  } else if (conv == u'u') {
    s.kind = longs == 2 ? FormatArg::Kind::U64 : FormatArg::Kind::U32;
    s.valid = longs != 0;
  }
  return s;
}

}  // namespace format_detail

// A format literal checked against Args at compile time.
template <typename... Args>
class FormatString {
 public:
  template <typename S>
    requires std::is_convertible_v<const S&, std::u16string_view>
  consteval FormatString(const S& s) : text_(s) {
    constexpr FormatArg::Kind kinds[] = {format_detail::KindOf<Args>()..., FormatArg::Kind::Text};
    std::size_t used = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] != u'%') continue;
      format_detail::Conversion conv = format_detail::ParseConversion(text_, i);
      if (!conv.valid) throw "unsupported conversion in format";
      i = conv.end - 1;
      if (conv.literalPercent) continue;
      if (used >= sizeof...(Args)) throw "format has more conversions than arguments";
      if (kinds[used] != conv.kind) throw "argument type does not match its conversion";
      ++used;
    }
    if (used != sizeof...(Args)) throw "format has fewer conversions than arguments";
  }
  constexpr std::u16string_view get() const { return text_; }

 private:
  std::u16string_view text_;
};

inline constexpr std::size_t kFormatTextCap = 1023;

// The formatter itself: the result is cut to its first `cap` code units.
// A conversion without a matching argument is written out literally.
std::u16string FormatArgs(std::size_t cap, std::u16string_view format,
                          std::span<const FormatArg> args);

template <typename... Args>
std::u16string FormatCapped(std::size_t cap, FormatString<std::type_identity_t<Args>...> format,
                            const Args&... args) {
  const FormatArg list[] = {format_detail::MakeArg(args)..., FormatArg{}};
  return FormatArgs(cap, format.get(), std::span<const FormatArg>(list, sizeof...(Args)));
}

// Formats into at most 1023 code units; a longer result is cut, not refused.
template <typename... Args>
std::u16string FormatText(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
  return FormatCapped<Args...>(kFormatTextCap, format, args...);
}
