// The WindowShell of the Win32 window: the portable window behaviour reaches
// the real list box, status line, check box, edit box, message boxes,
// dialogs and the worker thread through it.
#pragma once

// Installs the shell in g_windowShell (idempotent).
void InstallWin32WindowShell();
