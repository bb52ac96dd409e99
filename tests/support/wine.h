// Whether a test runs under Wine, whose GDI+ lacks some of what Windows has:
// a test that depends on it says so where it checks.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

inline bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}
