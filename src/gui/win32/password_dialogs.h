// The Win32 window's password dialogs, built from in-memory templates: the
// question for a locked PDF (modeless, so that the main window's cancel
// stays in reach) and the output's password typed twice (modal).
#pragma once

#include <windows.h>

#include "app/conversion_sink.h"
#include "app/secret_text.h"

// Identifiers of the dialogs' controls (IDOK is 确定, IDCANCEL 跳过 or 取消).
inline constexpr int IDC_PASSWORD_FIELD = 200;
inline constexpr int IDC_PASSWORD_FOR_OTHERS = 201;
inline constexpr int IDC_PASSWORD_WRONG = 202;
inline constexpr int IDC_PASSWORD_PROMPT = 203;
inline constexpr int IDC_OUTPUT_PASSWORD = 210;
inline constexpr int IDC_OUTPUT_PASSWORD_AGAIN = 211;
inline constexpr int IDC_OUTPUT_PASSWORD_NOTE = 212;

// Called once when the user closes the question, with what was given.
using PasswordDialogDone = void (*)(void* context, PasswordAnswer answer);

// Shows the question for `request`, owned by `owner`; `done` runs when the
// user closes it (确定; 跳过, Esc and the close box give no password), after
// which the dialog destroys itself. Null when it cannot be made.
HWND CreatePasswordQuestion(HWND owner, const PasswordRequest& request, PasswordDialogDone done, void* context);

// Destroys a question without calling its `done` (the batch was cancelled).
void DestroyPasswordQuestion(HWND dialog);

// The output's password, typed twice until both agree and are not empty;
// false when cancelled or the dialog cannot be made.
bool AskOutputPasswordDialog(HWND owner, SecretText* password);
