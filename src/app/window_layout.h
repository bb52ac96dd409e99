// The main window as data: the controls and the command each gives, the fixed
// layout (in creation order, which is also the Tab order), colours, fonts and
// every fixed text the window shows. Both window shells (Win32 and Qt) build
// themselves from this table; nothing here depends on a toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "app/window_command.h"
#include "convert/file_types.h"
#include "convert/office_suite_texts.h"

// The controls of the window, in no particular order (kControls gives the
// creation order). Each shell maps them to its own handles.
enum class ControlId : std::uint8_t {
  FileList,
  AddFiles,
  AddFolder,
  RemoveSelected,
  ClearList,
  MoveUp,
  MoveDown,
  MoveTop,
  MoveBottom,
  Merge,
  MergeNameLabel,
  MergeName,
  Convert,
  Status,
  SupportNote,
  Progress,  // the batch's progress bar, right of the convert button
  EncryptOutput,  // the check box beside Merge: outputs protected with a password
  Options,        // the image options dialog's button, at the right end of the top row
};
inline constexpr int kControlCount = static_cast<int>(ControlId::Options) + 1;

// The command a control gives when used: the nine buttons of the top row
// and the convert button. The list, the check box, the label, the name box
// and the two status lines give none.
constexpr std::optional<Command> CommandOf(ControlId id) {
  switch (id) {
    case ControlId::AddFiles: return Command::AddFiles;
    case ControlId::AddFolder: return Command::AddFolder;
    case ControlId::RemoveSelected: return Command::RemoveSelected;
    case ControlId::ClearList: return Command::ClearList;
    case ControlId::MoveUp: return Command::MoveUp;
    case ControlId::MoveDown: return Command::MoveDown;
    case ControlId::MoveTop: return Command::MoveTop;
    case ControlId::MoveBottom: return Command::MoveBottom;
    case ControlId::Options: return Command::Options;
    case ControlId::Convert: return Command::Convert;
    default: return std::nullopt;
  }
}

inline constexpr const char16_t* kWindowTitle = u"Tolvex PDF工具";
inline constexpr int kClientWidth = 780;
inline constexpr int kClientHeight = 580;

// Font: character height 15 pixels, weight 400; faces tried in order, then the
// system's default GUI font.
inline constexpr int kFontPixelHeight = 15;
inline constexpr int kFontWeight = 400;
inline constexpr const char16_t* kFontFaces[] = {u"Microsoft YaHei UI", u"微软雅黑"};

struct Colour {
  int red, green, blue;  // 0..255 each
  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};
// The list's background: white, and the pale yellow shown while an acceptable
// drag hovers.
inline constexpr Colour kListColour{255, 255, 255};
inline constexpr Colour kHighlightColour{255, 255, 200};


// The list's horizontal scroll extent in pixels, whatever the text widths.
inline constexpr int kListScrollExtent = 1200;

enum class ControlKind : std::uint8_t { PushButton, CheckBox, ListBox, Edit, Static, ProgressBar };

// Style flags beyond "child, visible" (which every control has). Each shell
// maps them to its own terms (a Win32 window style, a QListWidget's
// ExtendedSelection, ...).
enum ControlStyle : std::uint32_t {
  kStyleTabStop = 1u << 0,
  kStyleClientEdge = 1u << 1,        // sunken border
  kStyleVScroll = 1u << 2,
  kStyleHScroll = 1u << 3,
  kStyleHasStrings = 1u << 4,        // list box rows are texts
  kStyleNoIntegralHeight = 1u << 5,  // list box keeps its exact height
  kStyleExtendedSel = 1u << 6,       // shift/ctrl multiple selection; never sorted
  kStyleAutoCheckBox = 1u << 7,      // toggles itself on click; starts unchecked
  kStyleAutoHScroll = 1u << 8,       // edit box scrolls sideways as one types
  kStyleStartsHidden = 1u << 9,      // not shown until the model asks (the progress bar)
};

struct ControlLayout {
  ControlId id;
  ControlKind kind;
  int x, y, width, height;
  std::uint32_t styles;
  const char16_t* text;
};

inline constexpr const char16_t* kInitialStatusText = u"就绪：拖入文件或点击“添加文件”";
inline constexpr const char16_t* kSupportNoteText = kOfficeSuiteTexts.supportNote;
inline constexpr const char16_t* kInitialMergeName = u"转换结果";

// Every child control in creation order: the nine buttons of the top row,
// then the rest. Tab moves through the kStyleTabStop ones in this order.
// "(&X)" marks the access key (Alt+X), shown as "(X)"; the label's key
// reaches the name box after it. This is the layout at 100 % and the start
// size; window_geometry.h lays it out at any size and DPI.
inline constexpr ControlLayout kControls[] = {
    {ControlId::AddFiles, ControlKind::PushButton, 10, 12, 88, 28, kStyleTabStop, u"添加文件(&A)"},
    {ControlId::AddFolder, ControlKind::PushButton, 104, 12, 88, 28, kStyleTabStop, u"添加文件夹(&F)"},
    {ControlId::RemoveSelected, ControlKind::PushButton, 198, 12, 88, 28, kStyleTabStop, u"移除选中(&R)"},
    {ControlId::ClearList, ControlKind::PushButton, 292, 12, 88, 28, kStyleTabStop, u"清空列表(&L)"},
    {ControlId::MoveUp, ControlKind::PushButton, 400, 12, 66, 28, kStyleTabStop, u"上移(&U)"},
    {ControlId::MoveDown, ControlKind::PushButton, 472, 12, 66, 28, kStyleTabStop, u"下移(&D)"},
    {ControlId::MoveTop, ControlKind::PushButton, 544, 12, 66, 28, kStyleTabStop, u"置顶(&T)"},
    {ControlId::MoveBottom, ControlKind::PushButton, 616, 12, 66, 28, kStyleTabStop, u"置底(&B)"},
    {ControlId::Options, ControlKind::PushButton, 688, 12, 62, 28, kStyleTabStop, u"选项(&O)…"},
    {ControlId::FileList, ControlKind::ListBox, 10, 50, 740, 400,
     kStyleClientEdge | kStyleVScroll | kStyleHScroll | kStyleTabStop | kStyleHasStrings |
         kStyleNoIntegralHeight | kStyleExtendedSel,
     u""},
    {ControlId::Merge, ControlKind::CheckBox, 10, 462, 84, 24, kStyleTabStop | kStyleAutoCheckBox,
     u"合并PDF(&M)"},
    {ControlId::EncryptOutput, ControlKind::CheckBox, 98, 462, 86, 24, kStyleTabStop | kStyleAutoCheckBox,
     u"加密输出(&E)"},
    {ControlId::MergeNameLabel, ControlKind::Static, 188, 466, 88, 20, 0, u"合并文件名(&N)："},
    {ControlId::MergeName, ControlKind::Edit, 278, 462, 132, 24,
     kStyleClientEdge | kStyleTabStop | kStyleAutoHScroll, kInitialMergeName},
    {ControlId::Convert, ControlKind::PushButton, 420, 460, 140, 30, kStyleTabStop, u"一键转换为PDF(&C)"},
    // In the free space of the convert button's row, up to the list's right edge.
    {ControlId::Progress, ControlKind::ProgressBar, 570, 463, 180, 24, kStyleStartsHidden, u""},
    {ControlId::Status, ControlKind::Static, 10, 502, 740, 22, 0, kInitialStatusText},
    {ControlId::SupportNote, ControlKind::Static, 10, 526, 740, 22, 0, kSupportNoteText},
};

// The entry of `id`, or null.
constexpr const ControlLayout* FindControl(ControlId id) {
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
// At once when the user cancels a batch.
inline constexpr const char16_t* kStatusCancelling = u"正在取消…";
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
// While a batch runs the convert button cancels it; closing asks first.
inline constexpr const char16_t* kTextCancelButton = u"取消";
inline constexpr const char16_t* kTextCancelAndExit = u"正在转换，是否取消并退出？";
// The result box's second button, beside OK.
inline constexpr const char16_t* kTextOpenOutputFolder = u"打开输出文件夹";
// The third, for a merged file: the file in the system's default viewer.
inline constexpr const char16_t* kTextOpenPdf = u"打开PDF";
// When nothing opens the folder or the file, where it is, to copy.
inline constexpr const char16_t* kTextCannotOpenFolder = u"无法打开输出文件夹，它位于：";
inline constexpr const char16_t* kTextCannotOpenPdf = u"无法打开PDF文件，它位于：";
inline constexpr const char16_t* kTextRegisterFailed = u"窗口注册失败。";
inline constexpr const char16_t* kTextCreateFailed = u"窗口创建失败。";

// The question for a locked PDF of the batch (modeless: the main window's
// cancel stays in reach) and the password of protected outputs, asked twice.
inline constexpr const char16_t* kPasswordDialogTitle = u"需要打开密码";
inline constexpr const char16_t* kPasswordPromptFormat = u"“%s”需要打开密码，请输入：";
inline constexpr const char16_t* kTextWrongPassword = u"密码不正确";
inline constexpr const char16_t* kTextUseForOtherFiles = u"其余文件也用此密码";
inline constexpr const char16_t* kTextOk = u"确定";
inline constexpr const char16_t* kTextSkip = u"跳过";
inline constexpr const char16_t* kTextCancel = u"取消";
inline constexpr const char16_t* kOutputPasswordTitle = u"加密输出";
inline constexpr const char16_t* kTextOutputPassword = u"输出文件的打开密码：";
inline constexpr const char16_t* kTextOutputPasswordAgain = u"再次输入密码：";
inline constexpr const char16_t* kTextPasswordsDiffer = u"两次输入的密码不一致。";
inline constexpr const char16_t* kTextPasswordEmpty = u"密码不能为空。";

// Dialogs.
inline constexpr const char16_t* kImageOptionsTitle = u"图片选项";
inline constexpr const char16_t* kImageOptionsPageSizeLabel = u"页面尺寸：";
inline constexpr const char16_t* kImageOptionsOrientationLabel = u"页面方向：";
inline constexpr const char16_t* kImageOptionsFitLabel = u"图片位置：";
inline constexpr const char16_t* kImageOptionsMarginLabel = u"页边距：";
inline constexpr const char16_t* kImageOptionsSizeLabel = u"压缩：";
inline constexpr const char16_t* kOpenFilesTitle = u"选择要转换的文件";
inline constexpr const char16_t* kChooseFolderTitle = u"选择文件夹（只取其中可转换的文件）";

struct FileFilter {
  const char16_t* description;
  const char16_t* patterns;  // separated by ';'
};
inline constexpr FileFilter kOpenFilesFilters[] = {
    {u"支持的文件", kAllFilePatterns.text},
    {u"图片文件", kFileGroupPatterns<FileGroup::Image>.text},
    {u"Word文件", kFileGroupPatterns<FileGroup::Word>.text},
    {u"Excel文件", kFileGroupPatterns<FileGroup::Excel>.text},
    {u"PPT文件", kFileGroupPatterns<FileGroup::PowerPoint>.text},
    {u"OFD文件", kFileGroupPatterns<FileGroup::Ofd>.text},
    {u"PDF文件", kFileGroupPatterns<FileGroup::Pdf>.text},
    {u"所有文件", u"*.*"},
};
