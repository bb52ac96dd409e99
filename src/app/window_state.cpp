/*
 * Keeps the flags the window's procedures share: the drop highlight decides the list's background
 * colour, and the busy flag refuses a close, with a notice only when a shell is set.
 */
#include "app/window.h"

#include "app/window_layout.h"
#include "app/window_shell.h"

WindowShell* g_windowShell = nullptr;
bool g_busy = false;
bool g_dropHighlight = false;

void SetDropHighlight(bool on, void* /*userData*/) {
  g_dropHighlight = on;
  // The flag is stored before this call so that a repaint sees the new colour.
  if (g_windowShell) g_windowShell->RepaintList();
}

std::uint32_t ListBackgroundColour() { return g_dropHighlight ? kHighlightColour : kListColour; }

bool HandleCloseRequest() {
  if (!g_busy) return true;
  if (g_windowShell)
    g_windowShell->ShowMessage(kTextBusyClosing, kCaptionNotice, MessageIcon::Information);
  return false;
}
