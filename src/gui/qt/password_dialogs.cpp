// The Qt window's password dialogs: the question for a locked PDF, shown
// beside the window while the worker waits, and the output's password typed
// twice before a protected batch.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/conversion_sink.h"
#include "app/secret_text.h"
#include "app/window_layout.h"
#include "base/format.h"
#include "gui/qt/window_main.h"
#include "platform/crypto.h"

namespace {

// The field's text, its copies overwritten.
SecretText TakeSecret(QLineEdit& field) {
  QString text = field.text();
  // The copy has to be made before the fill below overwrites the characters.
  std::u16string typed = FromQString(text);
  text.fill(u'\0');
  field.clear();
  return SecretText(std::move(typed));
}

// The parent owns the field, and the object name is what findChild looks it up by.
QLineEdit* PasswordField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setEchoMode(QLineEdit::Password);
  return field;
}

}  // namespace

// Returns as soon as the dialog is shown; the answer reaches the model later, through the finished
// handler. An earlier dialog still open is closed first, without an answer being sent for it.
void TolvexMainWindow::ShowPasswordDialog(const PasswordRequest& request) {
  ClosePasswordDialog();
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("passwordDialog"));
  dialog->setWindowTitle(ToQString(kPasswordDialogTitle));
  dialog->setModal(false);  // the main window's cancel stays in reach
  auto* layout = new QVBoxLayout(dialog);
  auto* prompt = new QLabel(ToQString(FormatText(kPasswordPromptFormat, request.fileName)), dialog);
  // A label guesses its format by default, so a file name that looks like markup would be rendered
  // instead of shown as it is.
  prompt->setTextFormat(Qt::PlainText);
  layout->addWidget(prompt);
  if (request.wrongBefore) {
    auto* wrong = new QLabel(ToQString(kTextWrongPassword), dialog);
    wrong->setObjectName(QStringLiteral("wrongPassword"));
    layout->addWidget(wrong);
  }
  QLineEdit* field = PasswordField(dialog, "passwordField");
  layout->addWidget(field);
  auto* others = new QCheckBox(ToQString(kTextUseForOtherFiles), dialog);
  others->setObjectName(QStringLiteral("useForOtherFiles"));
  layout->addWidget(others);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(ToQString(kTextOk), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("passwordOk"));
  QPushButton* skip = buttons->addButton(ToQString(kTextSkip), QDialogButtonBox::RejectRole);
  skip->setObjectName(QStringLiteral("passwordSkip"));
  ok->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // Answered once, by whichever way the user closes it (the close box rejects).
  connect(dialog, &QDialog::finished, this, [this, dialog, field, others](int result) {
    // ClosePasswordDialog and a newer request both change the pointer, so a dialog that is no
    // longer the current one sends no answer.
    if (passwordDialog_ != dialog) return;
    // Cleared before the model is called: if the answer leads straight to another request,
    // ShowPasswordDialog finds no old dialog to close.
    passwordDialog_ = nullptr;
    PasswordAnswer answer;
    answer.given = result == QDialog::Accepted;
    // The field is emptied on a skip too; the next line then drops whatever had been typed, so a
    // refused request never carries a password.
    answer.password = TakeSecret(*field);
    if (!answer.given) answer.password = SecretText();
    answer.forOtherFiles = others->isChecked();
    // This runs inside the dialog's own signal, so deletion has to wait for the event loop.
    dialog->deleteLater();
    model_.OnPasswordAnswer(std::move(answer));
  });
  passwordDialog_ = dialog;
  dialog->show();
  field->setFocus();
}

// Withdraws the question without answering it, and does nothing when none is open. The pointer is
// reset before the dialog is hidden, which makes the finished handler ignore this dialog from here
// on.
void TolvexMainWindow::ClosePasswordDialog() {
  QDialog* dialog = std::exchange(passwordDialog_, nullptr);
  if (!dialog) return;
  // The name must stay the one ShowPasswordDialog gives the field, or the typed text would not be
  // cleared here.
  if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passwordField"))) TakeSecret(*field);
  dialog->hide();
  dialog->deleteLater();
}

// Blocks until the dialog is closed. True means a non-empty password was stored; on false the
// caller's value is left untouched.
bool TolvexMainWindow::AskOutputPassword(SecretText* password) {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("outputPasswordDialog"));
  dialog.setWindowTitle(ToQString(kOutputPasswordTitle));
  auto* form = new QFormLayout(&dialog);
  QLineEdit* first = PasswordField(&dialog, "outputPassword");
  QLineEdit* second = PasswordField(&dialog, "outputPasswordAgain");
  form->addRow(ToQString(kTextOutputPassword), first);
  form->addRow(ToQString(kTextOutputPasswordAgain), second);
  auto* note = new QLabel(&dialog);
  note->setObjectName(QStringLiteral("outputPasswordNote"));
  form->addRow(note);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(ToQString(kTextOk), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(ToQString(kTextCancel), QDialogButtonBox::RejectRole);
  form->addRow(buttons);
  // OK closes the dialog only once both entries agree and are not empty.
  connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // Capturing by reference works because the dialog and its widgets outlive every click: they
    // stay in scope until this method returns. The empty check comes first, since two empty fields
    // would count as equal.
    if (first->text().isEmpty()) {
      note->setText(ToQString(kTextPasswordEmpty));
    } else if (first->text() != second->text()) {
      note->setText(ToQString(kTextPasswordsDiffer));
      // Only the repetition is cleared; the first entry stays for the user to type against.
      second->clear();
    } else {
      dialog.accept();
    }
  });
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  const int result = seams_.runPasswordDialog ? seams_.runPasswordDialog(dialog) : dialog.exec();
  // Both fields are emptied before the result is looked at, so cancelling clears them as well. The
  // empty test is repeated below because a result from the seam need not have passed through the
  // OK handler.
  SecretText typed = TakeSecret(*first);
  TakeSecret(*second);
  if (result != QDialog::Accepted || typed.empty()) return false;
  *password = std::move(typed);
  return true;
}
