// The Qt main window: the controls of kControls laid out for its client size
// (resizable down to a minimum), implementing WindowShell over them. Every
// decision lives in the MainWindowModel it holds; this class only turns Qt
// events into the model's calls and the shell's calls into widget changes.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/conversion_sink.h"
#include "app/main_window_model.h"
#include "app/status_coalescer.h"
#include "app/window_geometry.h"
#include "app/window_shell.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDragLeaveEvent;
class QDropEvent;
class QFileDialog;
class QMimeData;
class QListWidget;
class QLabel;
class QPushButton;
class QCheckBox;
class QDialog;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QDialog;
class QUrl;

// Gives the focus back to the control of `window` that had it when made, once
// destroyed: a message box run in between takes it away.
class FocusKeeper {
 public:
  explicit FocusKeeper(QWidget* window);
  ~FocusKeeper();
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> had_;
};

// What a test puts in place of the real thing; the program passes none.
struct QtWindowSeams {
  // The shell the model talks to instead of the window. It forwards to the
  // window whatever it does not answer itself (message boxes, the worker,
  // ...). Must outlive the window.
  WindowShell* shell = nullptr;
  // Runs the file and folder dialogs instead of QDialog::exec: it may fill
  // the dialog in and returns the dialog's result code.
  std::function<int(QFileDialog& dialog)> runDialog;
  // Runs the output-password dialog instead of QDialog::exec, the same way.
  std::function<int(QDialog& dialog)> runPasswordDialog;
  // How often a batch's status and progress are shown at most; zero shows
  // every report (for a test that follows each file).
  std::chrono::milliseconds statusInterval = kStatusInterval;
  // Opens a folder or file URL instead of QDesktopServices::openUrl; says
  // whether anything opened it.
  std::function<bool(const QUrl& url)> openUrl;
  // Runs the image options dialog instead of QDialog::exec, as runDialog does
  // for the file dialogs.
  std::function<int(QDialog& dialog)> runOptionsDialog;
  // An INI file that holds the settings instead of the user's own.
  QString settingsFile;
};

class TolvexMainWindow : public QWidget, public WindowShell {
 public:
  // Builds every control; the model talks to this window unless `seams`
  // name another shell.
  explicit TolvexMainWindow(QtWindowSeams seams = {});
  ~TolvexMainWindow() override;

  MainWindowModel& Model() { return model_; }
  // The control created for `id` (kControls), or null.
  QWidget* Control(ControlId id) const;
  QListWidget* FileList() const { return list_; }
  // The page the controls are laid out on: the client area, or larger when
  // the window is smaller than the layout's minimum.
  QWidget* Page() const { return content_; }
  // The layout's smallest client size (the window itself goes below it only
  // where the screen is smaller).
  QSize LayoutMinimum() const;
  // The status line's whole text (the label may show it cut).
  QString StatusText() const { return statusText_; }
  QString SupportNoteText() const { return supportNoteText_; }
  // Whether the size and position came from the settings.
  bool RestoredPlacement() const { return restoredPlacement_; }

  // The drag-and-drop target behaviour shared by the window and the list.
  void HandleDragEnter(QDragEnterEvent* event);
  void HandleDragMove(QDragMoveEvent* event);
  void HandleDragLeave(QDragLeaveEvent* event);
  void HandleDrop(QDropEvent* event);
  // A drop on the list: the files go before row `row` (-1: after the last).
  void HandleDrop(QDropEvent* event, int row);

  // WindowShell.
  void SetListRows(const std::vector<std::u16string>& rows) override;
  int ListRowCount() const override;
  std::vector<int> SelectedRows() const override;
  void SetRowSelected(int row, bool selected) override;
  void RepaintList() override;
  void SetStatusText(std::u16string_view text) override;
  void SetSupportNoteText(std::u16string_view text) override;
  void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) override;
  bool AskYesNo(std::u16string_view text, std::u16string_view caption) override;
  ResultChoice ShowResultMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon,
                                 bool offerPdf) override;
  // The folder through QDesktopServices (the desktop's file manager; it
  // cannot be asked to select the file).
  bool OpenOutputFolder(const OutputPlace& place) override;
  bool OpenFile(const std::u16string& path) override;
  // The path as selectable text of the box.
  void ShowPathMessage(std::u16string_view text, std::u16string_view caption, std::u16string_view path) override;
  void CloseWindow() override;
  void EnableConvertButton(bool enabled) override;
  void SetConvertButtonText(std::u16string_view text) override;
  void ShowProgress(const BatchProgress& progress) override;
  void HideProgress() override;
  bool IsMergeChecked() const override;
  bool IsEncryptOutputChecked() const override;
  bool AskOutputPassword(SecretText* password) override;
  // The question is a child dialog named "passwordDialog": its field
  // "passwordField", its check box "useForOtherFiles", its buttons
  // "passwordOk" and "passwordSkip", the note "wrongPassword".
  void ShowPasswordDialog(const PasswordRequest& request) override;
  void ClosePasswordDialog() override;
  QDialog* PasswordDialog() const { return passwordDialog_; }
  std::u16string MergeNameText() const override;
  bool ChooseFiles(std::vector<std::u16string>* paths) override;
  bool ChooseFolder(std::u16string* folder) override;
  bool ChooseImageOptions(ImageOptions& options, SheetOptions& sheets) override;
  // QSettings of organisation "Tolvex", application "PDF Tools" (or seams.settingsFile).
  std::u16string ReadSetting(std::u16string_view name) override;
  void WriteSetting(std::u16string_view name, std::u16string_view value) override;
  bool StartWorker(std::unique_ptr<ConversionJob> job) override;
  void FinishWorker() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override { HandleDragEnter(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { HandleDragMove(event); }
  void dragLeaveEvent(QDragLeaveEvent* event) override { HandleDragLeave(event); }
  void dropEvent(QDropEvent* event) override { HandleDrop(event); }

 private:
  void CreateControls();
  void CreateShortcuts();
  // The text widths of the controls with the window's font, in
  // device-independent pixels.
  TextWidths MeasureTextWidths() const;
  // The smallest client size: the layout's, with the list's six rows at
  // their drawn height.
  LayoutSize MinimumSize() const;
  // The minimum, the start size (fitted to the screen) or the kept
  // placement where it fits a screen, and the controls laid out.
  void SetUpSize();
  void LayOut();
  // `text` on `label`, cut with an ellipsis to its width (the whole text as
  // its tooltip then).
  void ShowElided(QLabel* label, const QString& text);
  void SavePlacement();
  void PlaceOnScreen();
  int RunDialog(QFileDialog& dialog);

  QtWindowSeams seams_;
  MainWindowModel model_;
  std::map<ControlId, QWidget*> controls_;
  QScrollArea* scroller_ = nullptr;
  QWidget* content_ = nullptr;  // the controls' parent, in the scroll area
  QListWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* supportNote_ = nullptr;
  QPushButton* convert_ = nullptr;
  QCheckBox* merge_ = nullptr;
  QCheckBox* encrypt_ = nullptr;
  QDialog* passwordDialog_ = nullptr;  // the question shown, owned by the window
  QLineEdit* mergeName_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool dragAccepted_ = false;
  TextWidths widths_;
  QString statusText_, supportNoteText_;  // whole, as the labels may show them cut
  bool restoredPlacement_ = false;
  std::optional<QRect> keptPlacement_;  // the client area's, from the settings, fitting a screen
  bool placed_ = false;
  ConversionSink sink_;  // queues the worker's reports to this window's thread
  std::thread worker_;
};

// The window's font: "Microsoft YaHei UI" at 15 pixels, then "微软雅黑", then
// the system's default family.
QFont MakeWindowFont();

// The image options dialog on `options`: a combo box each (object names
// "pageSize", "orientation", "fit", "margin", "size", in that order) and
// 确定/取消; ImageOptionsOf reads the choices back.
// The sheet layout ("sheetLayout") and cut lines ("cutLines", a check box)
// follow; SheetOptionsOf reads them back.
void ConfigureImageOptionsDialog(QDialog& dialog, const ImageOptions& options, const SheetOptions& sheets = {});
ImageOptions ImageOptionsOf(const QDialog& dialog);
SheetOptions SheetOptionsOf(const QDialog& dialog);

// The open-file dialog: title, the six filters in order (the first selected),
// multiple existing files.
void ConfigureOpenFilesDialog(QFileDialog& dialog);
// The folder dialog: title, folders only.
void ConfigureFolderDialog(QFileDialog& dialog);
// kOpenFilesFilters in Qt's "description (pattern pattern)" form, in order.
QStringList OpenFilesNameFilters();

// The paths of a drag's data when it carries local file URLs only; empty
// otherwise (text, remote URLs, no URLs). Paths keep their bytes: a file name
// that is not valid UTF-8 survives.
std::vector<std::u16string> LocalPathsOfDrag(const QMimeData* data);

// The QColor of a layout colour.
QColor ColourOf(Colour colour);

// UTF-16 text to a QString and back.
QString ToQString(std::u16string_view text);
std::u16string FromQString(const QString& text);
