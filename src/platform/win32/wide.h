// The Windows text boundary: on Windows wchar_t is a UTF-16 code unit, so a
// char16_t buffer is a wchar_t buffer.
#pragma once

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

inline const wchar_t* WidePtr(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline wchar_t* WidePtr(std::u16string& s) { return reinterpret_cast<wchar_t*>(s.data()); }

inline std::u16string FromWide(const wchar_t* s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}
inline std::u16string FromWide(const wchar_t* s, std::size_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}
inline std::wstring ToWstring(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
