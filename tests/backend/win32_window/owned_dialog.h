// Finding the dialog box (window class "#32770") that a window owns, for
// tests and tools that answer the program's own dialogs from outside.
#pragma once

#include <windows.h>

#include <string>

namespace owned_dialog_detail {

struct Search {
  HWND owner;
  HWND found;
};

inline BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32770" && GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace owned_dialog_detail

// The visible dialog box `owner` owns, or null when none is shown yet.
inline HWND FindOwnedDialog(HWND owner) {
  owned_dialog_detail::Search search{owner, nullptr};
  EnumWindows(owned_dialog_detail::Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
