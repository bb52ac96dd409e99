// The main window as data: control identifiers, the fixed layout (in creation
// order, which is also the Tab order), the application messages, colours,
// fonts and every fixed text the window shows. Both window shells (Win32 and
// Qt) build themselves from this table; nothing here depends on a toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/file_types.h"

// Child-control identifiers; also the command identifiers.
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

// Application messages (WM_APP + 1..3). Their payloads are heap objects owned
// by the receiver: a wide string for the first two, a list of wide strings
// for the third.
inline constexpr std::uint32_t WM_APP_STATUS = 0x8001;
inline constexpr std::uint32_t WM_APP_JOB_DONE = 0x8002;
inline constexpr std::uint32_t WM_APP_FILES_DROPPED = 0x8003;

inline constexpr const char16_t* kWindowClassName = u"TolvexPdfToolsWnd";
inline constexpr const char16_t* kWindowTitle = u"Tolvex PDF工具";
inline constexpr int kClientWidth = 780;
inline constexpr int kClientHeight = 580;

// Font: character height 15 pixels, weight 400; faces tried in order, then the
// system's default GUI font.
inline constexpr int kFontPixelHeight = 15;
inline constexpr int kFontWeight = 400;
inline constexpr const char16_t* kFontFaces[] = {u"Microsoft YaHei UI", u"微软雅黑"};

// Colours as 0x00BBGGRR values (COLORREF layout): white, and the pale yellow
// red 255, green 255, blue 200 shown while an acceptable drag hovers.
inline constexpr std::uint32_t kListColour = 0xFFFFFF;
inline constexpr std::uint32_t kHighlightColour = 0xC8FFFF;
constexpr int ColourRed(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
constexpr int ColourGreen(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColourBlue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// The list's horizontal scroll extent in pixels, whatever the text widths.
inline constexpr int kListScrollExtent = 1200;

enum class ControlKind : std::uint8_t { PushButton, CheckBox, ListBox, Edit, Static };

// Window-class name of each kind ("BUTTON" serves push buttons and check boxes).
constexpr const char16_t* ControlClassName(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox: return u"BUTTON";
    case ControlKind::ListBox: return u"LISTBOX";
    case ControlKind::Edit: return u"EDIT";
    case ControlKind::Static: return u"STATIC";
  }
  return u"STATIC";
}

// Style flags beyond "child, visible" (which every control has). Each shell
// maps them to its own terms (WS_TABSTOP, LBS_EXTENDEDSEL, a QListWidget's
// ExtendedSelection, ...).
enum ControlStyle : std::uint32_t {
  kStyleTabStop = 1u << 0,
  kStyleClientEdge = 1u << 1,        // sunken border (WS_EX_CLIENTEDGE)
  kStyleVScroll = 1u << 2,
  kStyleHScroll = 1u << 3,
  kStyleHasStrings = 1u << 4,        // list box rows are texts
  kStyleNoIntegralHeight = 1u << 5,  // list box keeps its exact height
  kStyleExtendedSel = 1u << 6,       // shift/ctrl multiple selection; never sorted
  kStyleAutoCheckBox = 1u << 7,      // toggles itself on click; starts unchecked
  kStyleAutoHScroll = 1u << 8,       // edit box scrolls sideways as one types
};

struct ControlLayout {
  int id;
  ControlKind kind;
  int x, y, width, height;
  std::uint32_t styles;
  const char16_t* text;
};

inline constexpr const char16_t* kInitialStatusText = u"就绪：拖入文件或点击“添加文件”";
inline constexpr const char16_t* kSupportNoteText =
    u"支持：图片 / Word / PowerPoint / PDF；Word、PPT 转换需要本机已安装对应 Office 或 WPS 兼容组件。";
inline constexpr const char16_t* kInitialMergeName = u"转换结果";

// Every child control in creation order: the eight buttons of the top row,
// then the rest. Tab moves through the kStyleTabStop ones in this order.
inline constexpr ControlLayout kControls[] = {
    {IDC_ADD_FILES, ControlKind::PushButton, 10, 12, 88, 28, kStyleTabStop, u"添加文件"},
    {IDC_ADD_FOLDER, ControlKind::PushButton, 104, 12, 88, 28, kStyleTabStop, u"添加文件夹"},
    {IDC_REMOVE_SELECTED, ControlKind::PushButton, 198, 12, 88, 28, kStyleTabStop, u"移除选中"},
    {IDC_CLEAR_LIST, ControlKind::PushButton, 292, 12, 88, 28, kStyleTabStop, u"清空列表"},
    {IDC_MOVE_UP, ControlKind::PushButton, 400, 12, 66, 28, kStyleTabStop, u"上移"},
    {IDC_MOVE_DOWN, ControlKind::PushButton, 472, 12, 66, 28, kStyleTabStop, u"下移"},
    {IDC_MOVE_TOP, ControlKind::PushButton, 544, 12, 66, 28, kStyleTabStop, u"置顶"},
    {IDC_MOVE_BOTTOM, ControlKind::PushButton, 616, 12, 66, 28, kStyleTabStop, u"置底"},
    {IDC_FILE_LIST, ControlKind::ListBox, 10, 50, 740, 400,
     kStyleClientEdge | kStyleVScroll | kStyleHScroll | kStyleTabStop | kStyleHasStrings |
         kStyleNoIntegralHeight | kStyleExtendedSel,
     u""},
    {IDC_MERGE, ControlKind::CheckBox, 10, 462, 90, 24, kStyleTabStop | kStyleAutoCheckBox,
     u"合并PDF"},
    {IDC_MERGE_NAME_LABEL, ControlKind::Static, 108, 466, 88, 20, 0, u"合并文件名："},
    {IDC_MERGE_NAME, ControlKind::Edit, 200, 462, 200, 24,
     kStyleClientEdge | kStyleTabStop | kStyleAutoHScroll, kInitialMergeName},
    {IDC_CONVERT, ControlKind::PushButton, 420, 460, 140, 30, kStyleTabStop, u"一键转换为PDF"},
    {IDC_STATUS, ControlKind::Static, 10, 502, 740, 22, 0, kInitialStatusText},
    {IDC_SUPPORT_NOTE, ControlKind::Static, 10, 526, 740, 22, 0, kSupportNoteText},
};

// The entry of `id`, or null.
constexpr const ControlLayout* FindControl(int id) {
  for (const ControlLayout& c : kControls)
    if (c.id == id) return &c;
  return nullptr;
}

// Status-line texts.
inline constexpr const char16_t* kStatusDropRegistrationFailed =
    u"拖放注册失败（无法从资源管理器拖入），请改用“添加文件”按钮。";
inline constexpr const char16_t* kStatusElevated =
    u"注意：本程序以管理员身份运行，Windows 会拦截从资源管理器拖入的文件，请用“添加文件/添加文件夹”按钮。";
inline constexpr const char16_t* kStatusReady = u"就绪";
constexpr void WriteNothingDropped(TextWriter& w) {
  w.Put(u"拖入的内容里没有可转换的文件（支持 ");
  WriteAllExtensionNames(w);
  w.Put(u"）");
}
inline constexpr auto kStatusNothingDroppedText = BuildText<&WriteNothingDropped>();
inline constexpr const char16_t* kStatusNothingDropped = kStatusNothingDroppedText.text;

// Message-box texts and captions (those of starting a batch are in
// app/conversion_job.h).
inline constexpr const char16_t* kCaptionNotice = u"提示";
inline constexpr const char16_t* kCaptionDone = u"完成";  // job-done payload without a line feed
inline constexpr const char16_t* kTextBusyClosing = u"正在转换，请稍候...";
inline constexpr const char16_t* kTextEmptyFolder = u"该文件夹中没有可转换的文件。";
inline constexpr const char16_t* kTextRegisterFailed = u"窗口注册失败。";
inline constexpr const char16_t* kTextCreateFailed = u"窗口创建失败。";

// Dialogs.
inline constexpr const char16_t* kOpenFilesTitle = u"选择要转换的文件";
inline constexpr const char16_t* kChooseFolderTitle = u"选择文件夹（只取其中可转换的文件）";
inline constexpr std::size_t kOpenFilesBufferChars = 65536;

struct FileFilter {
  const char16_t* description;
  const char16_t* patterns;  // separated by ';'
};
inline constexpr FileFilter kOpenFilesFilters[] = {
    {u"支持的文件", kAllFilePatterns.text},
    {u"图片文件", kFileGroupPatterns<FileGroup::Image>.text},
    {u"Word文件", kFileGroupPatterns<FileGroup::Word>.text},
    {u"PPT文件", kFileGroupPatterns<FileGroup::PowerPoint>.text},
    {u"PDF文件", kFileGroupPatterns<FileGroup::Pdf>.text},
    {u"所有文件", u"*.*"},
};
