/*
 * Expands a format in one pass: ordinary units are copied, and a percent sign is parsed, paired
 * with the next argument and appended with its padding. Integers arrive as 64-bit patterns, so one
 * digit routine serves both widths and the sign travels separately.
 */
#include "base/format.h"

namespace {

void AppendPadded(std::u16string& out, std::u16string_view body, bool negative, const format_detail::Conversion& conv) {
  std::size_t len = body.size() + (negative ? 1 : 0);
  std::size_t pad = conv.width > len ? conv.width - len : 0;
  // Zeros go after the sign, spaces before it: -5 in width 4 gives "-005" with the zero flag and "
  // -5" without. Text ignores the flag.
  if (conv.zeroPad && conv.kind != FormatArg::Kind::Text) {
    if (negative) out.push_back(u'-');
    out.append(pad, u'0');
  } else {
    out.append(pad, u' ');
    if (negative) out.push_back(u'-');
  }
  out.append(body);
}

// Fills the array from its end and returns a view into it, so the result must be used before the
// array is reused. 24 units are enough for the 20 digits of the largest value.
std::u16string_view Digits(std::uint64_t value, char16_t (&buf)[24]) {
  std::size_t pos = sizeof(buf) / sizeof(buf[0]);
  do {
    buf[--pos] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::u16string_view(buf + pos, sizeof(buf) / sizeof(buf[0]) - pos);
}

}  // namespace

std::u16string FormatArgs(std::size_t cap, std::u16string_view format,
                          std::span<const FormatArg> args) {
  std::u16string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size() && out.size() < cap; ++i) {
    if (format[i] != u'%') {
      out.push_back(format[i]);
      continue;
    }
    format_detail::Conversion conv = format_detail::ParseConversion(format, i);
    if (!conv.valid || (!conv.literalPercent && (next >= args.size() || args[next].kind != conv.kind))) {
      // A format that ends inside a conversion leaves conv.end at 0; then just the percent sign is
      // copied here and the rest follows as ordinary text. No argument is consumed.
      std::size_t end = conv.end > i ? conv.end : i + 1;
      out.append(format.substr(i, end - i));
      i = end - 1;
      continue;
    }
    i = conv.end - 1;
    if (conv.literalPercent) {
      out.push_back(u'%');
      continue;
    }
    const FormatArg& arg = args[next++];
    char16_t buf[24];
    switch (arg.kind) {
      case FormatArg::Kind::Text:
        AppendPadded(out, arg.text, false, conv);
        break;
      case FormatArg::Kind::I32:
      case FormatArg::Kind::I64: {
        auto value = static_cast<std::int64_t>(arg.bits);
        // Unsigned negation stays defined for the lowest 64-bit value, whose magnitude of 2^63 has
        // no signed form.
        std::uint64_t magnitude = value < 0 ? 0 - arg.bits : arg.bits;
        AppendPadded(out, Digits(magnitude, buf), value < 0, conv);
        break;
      }
      case FormatArg::Kind::U32:
      case FormatArg::Kind::U64:
        AppendPadded(out, Digits(arg.bits, buf), false, conv);
        break;
    }
  }
  // The loop tests the cap only between items, so the last one appended may overshoot it.
  if (out.size() > cap) out.resize(cap);
  return out;
}
