#include "base/format.h"

namespace {

void AppendPadded(std::u16string& out, std::u16string_view body, bool negative, const format_detail::Spec& spec) {
  std::size_t len = body.size() + (negative ? 1 : 0);
  std::size_t pad = spec.width > len ? spec.width - len : 0;
  if (spec.zeroPad && spec.kind != FormatArg::Kind::Text) {
    if (negative) out.push_back(u'-');
    out.append(pad, u'0');
  } else {
    out.append(pad, u' ');
    if (negative) out.push_back(u'-');
  }
  out.append(body);
}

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
    format_detail::Spec spec = format_detail::ParseSpec(format, i);
    if (!spec.valid || (!spec.literalPercent && (next >= args.size() || args[next].kind != spec.kind))) {
      std::size_t end = spec.end > i ? spec.end : i + 1;
      out.append(format.substr(i, end - i));
      i = end - 1;
      continue;
    }
    i = spec.end - 1;
    if (spec.literalPercent) {
      out.push_back(u'%');
      continue;
    }
    const FormatArg& arg = args[next++];
    char16_t buf[24];
    switch (arg.kind) {
      case FormatArg::Kind::Text:
        AppendPadded(out, arg.text, false, spec);
        break;
      case FormatArg::Kind::I32:
      case FormatArg::Kind::I64: {
        auto value = static_cast<std::int64_t>(arg.bits);
        std::uint64_t magnitude = value < 0 ? 0 - arg.bits : arg.bits;
        AppendPadded(out, Digits(magnitude, buf), value < 0, spec);
        break;
      }
      case FormatArg::Kind::U32:
      case FormatArg::Kind::U64:
        AppendPadded(out, Digits(arg.bits, buf), false, spec);
        break;
    }
  }
  if (out.size() > cap) out.resize(cap);
  return out;
}
