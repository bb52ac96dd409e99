// The seam between the window's portable behaviour (MainWindowModel) and a
// toolkit. Each window (Win32, Qt) implements WindowShell over its real
// controls and hands itself to the model it holds; tests hand the model a
// fake. Every call happens on the user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_progress.h"
#include "app/output_place.h"
#include "convert/image_options.h"
#include "pdf/merge/sheet_writer.h"

struct ConversionJob;
struct PasswordRequest;
class SecretText;

enum class MessageIcon { Information, Warning, Error };

// The button that closed a result box.
enum class ResultChoice { Ok, OpenFolder, OpenPdf };

class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // The list view (ControlId::FileList). SetListRows replaces every row with
  // `rows`, in order, and leaves nothing selected.
  virtual void SetListRows(const std::vector<std::u16string>& rows) = 0;
  virtual int ListRowCount() const = 0;
  // Selected row indices, ascending.
  virtual std::vector<int> SelectedRows() const = 0;
  virtual void SetRowSelected(int row, bool selected) = 0;
  // Repaint the list background after the drop highlight changed.
  virtual void RepaintList() = 0;

  virtual void SetStatusText(std::u16string_view text) = 0;
  // The second status line (ControlId::SupportNote).
  virtual void SetSupportNoteText(std::u16string_view text) = 0;

  // A modal message box owned by the main window; returns when dismissed.
  virtual void ShowMessage(std::u16string_view text, std::u16string_view caption,
                           MessageIcon icon) = 0;

  // A modal question owned by the main window (question icon, Yes and No);
  // true for Yes.
  virtual bool AskYesNo(std::u16string_view text, std::u16string_view caption) = 0;
  // The result box of a batch that placed something: `icon` (Warning for a
  // batch that failed in part), OK, kTextOpenOutputFolder and, with
  // `offerPdf` (a merged file), kTextOpenPdf. Says which one closed it
  // (closing the box otherwise is Ok).
  virtual ResultChoice ShowResultMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon,
                                         bool offerPdf) = 0;
  // Opens the folder in the system's file manager, with the file selected
  // where the platform allows. Never through a shell command line. False
  // when nothing could open it (no file manager, no handler for folders).
  virtual bool OpenOutputFolder(const OutputPlace& place) = 0;
  // Opens the file in the program the system opens its type with; false when
  // there is none or it could not be started.
  virtual bool OpenFile(const std::u16string& path) = 0;
  // A modal box (information icon, OK) with `text`, then `path` as text the
  // user can select and copy.
  virtual void ShowPathMessage(std::u16string_view text, std::u16string_view caption, std::u16string_view path) = 0;
  // Closes the main window for good (the model has agreed to it).
  virtual void CloseWindow() = 0;

  virtual void EnableConvertButton(bool enabled) = 0;
  virtual void SetConvertButtonText(std::u16string_view text) = 0;
  // The progress bar (ControlId::Progress): shown with files done of all, or
  // as a busy bar while merging; hidden while idle.
  virtual void ShowProgress(const BatchProgress& progress) = 0;
  virtual void HideProgress() = 0;
  virtual bool IsMergeChecked() const = 0;
  virtual bool IsEncryptOutputChecked() const = 0;
  // The password of protected outputs, typed twice in one modal dialog (two
  // masked fields, kTextPasswordsDiffer and kTextPasswordEmpty until they
  // agree and are not empty). False when cancelled.
  virtual bool AskOutputPassword(SecretText* password) = 0;
  // The question for a locked PDF, modeless: the file's name
  // (kPasswordPromptFormat), a masked field, kTextUseForOtherFiles,
  // kTextOk and kTextSkip, and kTextWrongPassword above the field when
  // `request.wrongBefore`. Closed by the user, it calls the model's
  // OnPasswordAnswer (kTextSkip and the close box: no password given).
  virtual void ShowPasswordDialog(const PasswordRequest& request) = 0;
  // Closes that dialog without an answer (the batch was cancelled).
  virtual void ClosePasswordDialog() = 0;
  // The merge-name box's whole text; the caller takes at most kMergeNameMax.
  virtual std::u16string MergeNameText() const = 0;

  // The open-file dialog (multiple selection, existing files only): false
  // when cancelled or failed, otherwise the chosen paths in dialog order.
  virtual bool ChooseFiles(std::vector<std::u16string>* paths) = 0;
  // The folder dialog: false when cancelled.
  virtual bool ChooseFolder(std::u16string* folder) = 0;
  // The image options dialog (kImageOptionsTitle, a choice for each field,
  // the merged file's sheet layout and its cut lines, 确定 and 取消), opened
  // on `options` and `sheets`: true with the choices made when confirmed,
  // false (and both untouched) when cancelled.
  virtual bool ChooseImageOptions(ImageOptions& options, SheetOptions& sheets) = 0;

  // The user's own settings of this program (the registry under
  // HKCU\Software on Windows, Qt's settings on Linux): the text stored under
  // `name`, empty when there is none or it is no text.
  virtual std::u16string ReadSetting(std::u16string_view name) = 0;
  virtual void WriteSetting(std::u16string_view name, std::u16string_view value) = 0;

  // Starts ConversionWorker on its own thread with `job`, which the worker
  // owns from then on. The worker reports through the shell's sink, which
  // delivers the model's OnStatusText and OnJobDone on the user-interface
  // thread, and its progress and output place (OnProgress, OnOutputPlace)
  // the same way. False when no thread could be started (the job is then gone).
  virtual bool StartWorker(std::unique_ptr<ConversionJob> job) = 0;
  // Called once the job-done text has been handled: forget (join, close) the
  // worker thread, which has nothing left to do. No effect when none exists.
  virtual void FinishWorker() = 0;
};
