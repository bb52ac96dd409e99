// The open-file dialog, the folder dialog and the message boxes of the Qt
// window. Each dialog is run through RunDialog, so a test can fill it in and
// answer it (QtWindowSeams::runDialog); the code that reads the result is the same
// either way.
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "app/window_layout.h"
#include "gui/qt/window_main.h"

namespace {

// Room for the name, size, type and date columns of the detail view side by
// side, in the dialog's own font, within the screen.
void SizeForColumns(QFileDialog& dialog) {
  const QFontMetrics metrics(dialog.font());
  QSize size(metrics.horizontalAdvance(QLatin1Char('x')) * 120, metrics.height() * 28);
  if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  // The minimum size is applied last, so it wins over the screen bound and the dialog's controls
  // are not squeezed.
  dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
}

}  // namespace

// Turns the semicolon-separated patterns into Qt's filter form: a description "Images" with
// "*.png;*.jpg" becomes "Images (*.png *.jpg)". Qt reads the patterns from inside the brackets,
// separated by spaces.
QStringList OpenFilesNameFilters() {
  QStringList filters;
  for (const FileFilter& f : kOpenFilesFilters) {
    QString patterns = ToQString(f.patterns);
    patterns.replace(u';', u' ');
    filters << ToQString(f.description) + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return filters;
}

void ConfigureOpenFilesDialog(QFileDialog& dialog) {
  dialog.setWindowTitle(ToQString(kOpenFilesTitle));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);  // several, each must exist
  dialog.setNameFilters(OpenFilesNameFilters());
  // Needs at least one entry in kOpenFilesFilters; the first one is the preselected filter.
  dialog.selectNameFilter(dialog.nameFilters().front());
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
  SizeForColumns(dialog);
}

void ConfigureFolderDialog(QFileDialog& dialog) {
  dialog.setWindowTitle(ToQString(kChooseFolderTitle));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  SizeForColumns(dialog);
}

// The focus keeper lives until the dialog has returned, whichever branch ran it. The result is a
// QDialog code, which callers compare with Accepted.
int TolvexMainWindow::RunDialog(QFileDialog& dialog) {
  const FocusKeeper focus(this);
  return seams_.runDialog ? seams_.runDialog(dialog) : dialog.exec();
}

// Appends to the vector without clearing it, so the return value also counts entries the caller
// had put there. Cancelling leaves it unchanged.
bool TolvexMainWindow::ChooseFiles(std::vector<std::u16string>* paths) {
  QFileDialog dialog(this);
  ConfigureOpenFilesDialog(dialog);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  for (const QString& file : dialog.selectedFiles()) paths->push_back(FromQString(file));
  return !paths->empty();
}

// The folder is written only on success; after a cancel or an empty selection the caller's value
// stays as it was.
bool TolvexMainWindow::ChooseFolder(std::u16string* folder) {
  QFileDialog dialog(this);
  ConfigureFolderDialog(dialog);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  *folder = FromQString(chosen.front());
  return true;
}

void TolvexMainWindow::ShowMessage(std::u16string_view text, std::u16string_view caption,
                                   MessageIcon icon) {
  const FocusKeeper focus(this);
  // Any icon other than Error or Warning is shown as Information.
  QMessageBox::Icon qtIcon = icon == MessageIcon::Error     ? QMessageBox::Critical
                             : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                            : QMessageBox::Information;
  QMessageBox box(qtIcon, ToQString(caption), ToQString(text), QMessageBox::Ok, this);
  box.exec();
}

bool TolvexMainWindow::AskYesNo(std::u16string_view text, std::u16string_view caption) {
  const FocusKeeper focus(this);
  QMessageBox box(QMessageBox::Question, ToQString(caption), ToQString(text), QMessageBox::Yes | QMessageBox::No,
                  this);
  // Pressing Enter straight away answers No, so a yes takes a deliberate choice.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

ResultChoice TolvexMainWindow::ShowResultMessage(std::u16string_view text, std::u16string_view caption,
                                                MessageIcon icon, bool offerPdf) {
  const FocusKeeper focus(this);
  // Only Warning is told apart here; even Error would get the Information icon.
  QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information, ToQString(caption),
                  ToQString(text), QMessageBox::Ok, this);
  QPushButton* openFolder = box.addButton(ToQString(kTextOpenOutputFolder), QMessageBox::ActionRole);
  // Stays null when no PDF is offered, and the test further down checks for that before comparing,
  // so an absent button can never count as clicked.
  QPushButton* openPdf = offerPdf ? box.addButton(ToQString(kTextOpenPdf), QMessageBox::ActionRole) : nullptr;
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  // The added buttons have no standard code, so the choice is read from the clicked button and not
  // from what exec returns. Anything but these two buttons counts as Ok.
  if (box.clickedButton() == openFolder) return ResultChoice::OpenFolder;
  if (openPdf && box.clickedButton() == openPdf) return ResultChoice::OpenPdf;
  return ResultChoice::Ok;
}

namespace {

// A file URL of the folder or file itself: no program, no command line of ours.
bool OpenLocal(const QtWindowSeams& seams, const std::u16string& path) {
  // Building the URL from a local path keeps characters such as # and ? as part of the name;
  // parsed as URL text they would start a fragment or a query.
  const QUrl url = QUrl::fromLocalFile(ToQString(path));
  return seams.openUrl ? seams.openUrl(url) : QDesktopServices::openUrl(url);
}

}  // namespace

bool TolvexMainWindow::OpenOutputFolder(const OutputPlace& place) { return OpenLocal(seams_, place.folder); }

bool TolvexMainWindow::OpenFile(const std::u16string& path) { return OpenLocal(seams_, path); }

// Puts the path on a line of its own below the text.
void TolvexMainWindow::ShowPathMessage(std::u16string_view text, std::u16string_view caption,
                                       std::u16string_view path) {
  const FocusKeeper focus(this);
  QMessageBox box(QMessageBox::Information, ToQString(caption), ToQString(text) + u'\n' + ToQString(path),
                  QMessageBox::Ok, this);
  // Plain text keeps the line break and shows a path containing markup characters literally.
  box.setTextFormat(Qt::PlainText);
  // Lets the user select the path and copy it, by mouse or by keyboard.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}
