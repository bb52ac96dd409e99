// The Win32 names of the main window: the control identifiers (also the
// WM_COMMAND identifiers), the application messages, the window-class names.
// The portable layout table names its controls by ControlId; this maps them.
#pragma once

#include <cstdint>
#include <optional>

#include "app/window_layout.h"

// The program's icon in the executable's resources
// (packaging/windows/resources.rc.in); the window class shows it.
inline constexpr int IDI_APP_ICON = 1;

// Child-control identifiers, in ControlId order.
inline constexpr int IDC_FILE_LIST = 1001;
inline constexpr int IDC_ADD_FILES = 1002;
inline constexpr int IDC_ADD_FOLDER = 1003;
inline constexpr int IDC_REMOVE_SELECTED = 1004;
inline constexpr int IDC_CLEAR_LIST = 1005;
inline constexpr int IDC_MOVE_UP = 1006;
inline constexpr int IDC_MOVE_DOWN = 1007;
inline constexpr int IDC_MOVE_TOP = 1008;
inline constexpr int IDC_MOVE_BOTTOM = 1009;
inline constexpr int IDC_MERGE = 1010;
inline constexpr int IDC_MERGE_NAME_LABEL = 1011;
inline constexpr int IDC_MERGE_NAME = 1012;
inline constexpr int IDC_CONVERT = 1013;
inline constexpr int IDC_STATUS = 1014;
inline constexpr int IDC_SUPPORT_NOTE = 1015;
inline constexpr int IDC_PROGRESS = 1016;
inline constexpr int IDC_ENCRYPT_OUTPUT = 1017;
inline constexpr int IDC_OPTIONS = 1018;

constexpr int ControlIdentifier(ControlId id) { return IDC_FILE_LIST + static_cast<int>(id); }
static_assert(ControlIdentifier(ControlId::SupportNote) == IDC_SUPPORT_NOTE);
static_assert(ControlIdentifier(ControlId::Progress) == IDC_PROGRESS);
static_assert(ControlIdentifier(ControlId::EncryptOutput) == IDC_ENCRYPT_OUTPUT);
static_assert(ControlIdentifier(ControlId::Options) == IDC_OPTIONS);

// The image options dialog's combo boxes, in the order of its fields.
inline constexpr int IDC_OPTION_PAGE_SIZE = 101;
inline constexpr int IDC_OPTION_ORIENTATION = 102;
inline constexpr int IDC_OPTION_FIT = 103;
inline constexpr int IDC_OPTION_MARGIN = 104;
inline constexpr int IDC_OPTION_SIZE = 105;
inline constexpr int IDC_OPTION_SHEET_LAYOUT = 106;
inline constexpr int IDC_OPTION_CUT_LINES = 107;  // a check box

// The control of a WM_COMMAND identifier; none for anything else.
constexpr std::optional<ControlId> ControlIdOf(int identifier) {
  if (identifier < IDC_FILE_LIST || identifier >= IDC_FILE_LIST + kControlCount) return std::nullopt;
  return static_cast<ControlId>(identifier - IDC_FILE_LIST);
}

// Application messages (WM_APP + 1..3). Their payloads are heap objects owned
// by the receiver: a wide string for the first two, a list of wide strings
// for the third.
inline constexpr std::uint32_t WM_APP_STATUS = 0x8001;
inline constexpr std::uint32_t WM_APP_JOB_DONE = 0x8002;
inline constexpr std::uint32_t WM_APP_FILES_DROPPED = 0x8003;
// WM_APP + 4, 5, from the worker: a BatchProgress, then, just before
// WM_APP_JOB_DONE, an OutputPlace; heap objects owned by the receiver too.
inline constexpr std::uint32_t WM_APP_PROGRESS = 0x8004;
inline constexpr std::uint32_t WM_APP_OUTPUT_PLACE = 0x8005;
// WM_APP + 6, from a merge worker: a std::shared_ptr<PasswordExchange> on
// the heap, owned by the receiver; the worker waits for its answer.
inline constexpr std::uint32_t WM_APP_PASSWORD = 0x8006;

// The result box's "打开输出文件夹" button (a task-dialog button identifier).
inline constexpr int IDC_RESULT_OPEN_FOLDER = 100;
// Its "打开PDF" button, for a merged file.
inline constexpr int IDC_RESULT_OPEN_PDF = 103;
// Marquee step of the busy bar while merging, in milliseconds.
inline constexpr unsigned kMarqueeIntervalMs = 30;

inline constexpr const char16_t* kWindowClassName = u"TolvexPdfToolsWnd";

// Window-class name of each kind ("BUTTON" serves push buttons and check boxes).
constexpr const char16_t* ControlClassName(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox: return u"BUTTON";
    case ControlKind::ListBox: return u"LISTBOX";
    case ControlKind::Edit: return u"EDIT";
    case ControlKind::Static: return u"STATIC";
    case ControlKind::ProgressBar: return u"msctls_progress32";  // comctl32's progress control
  }
  return u"STATIC";
}
