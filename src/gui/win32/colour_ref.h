// The layout's colours as the Win32 calls take them.
#pragma once

#include <windows.h>

#include "app/window_layout.h"

inline COLORREF ToColorRef(Colour colour) {
  return RGB(static_cast<BYTE>(colour.red), static_cast<BYTE>(colour.green), static_cast<BYTE>(colour.blue));
}
