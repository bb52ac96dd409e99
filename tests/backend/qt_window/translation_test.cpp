// Qt's own texts in the window's dialogs and message boxes are Chinese once
// the program's translation is installed, whatever the locale of the test run.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "gui/qt/qt_translation.h"
#include "gui/qt/window_main.h"

namespace {

// Installs the program's translation on the running application, then builds a file dialog and a
// message box and compares their button and label texts with the expected Chinese. Installation
// comes first, so that both are built with the translation in place. TextsOf turns the dialog's
// labels into one list of strings, which lets a single comparison cover them all.
QStringList TextsOf(const QList<QLabel*>& labels) {
  QStringList texts;
  for (const QLabel* l : labels) texts << l->text();
  return texts;
}

TEST(QtTranslation, FileDialogAndMessageBoxButtonsAreChinese) {
  // Dereferences the application instance, so one must exist before the test runs.
  ASSERT_TRUE(InstallQtTranslation(*QCoreApplication::instance()));

  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // the widgets Qt draws itself
  ConfigureOpenFilesDialog(dialog);
  dialog.show();
  QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
  ASSERT_NE(buttons->button(QDialogButtonBox::Open), nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("打开(&O)"));
  // The whole list is compared, so a label that is missing, added or in another order fails as
  // well as an untranslated one.
  const QStringList labels = TextsOf(dialog.findChildren<QLabel*>());
  EXPECT_EQ(labels, (QStringList{QStringLiteral("查找范围："), QStringLiteral("文件名称(&N)："),
                                 QStringLiteral("文件类型：")}))
      << labels.join(u'|').toStdString();
  dialog.hide();

  // Never shown: the standard buttons and their texts exist as soon as the box is constructed.
  QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("正文"),
                  QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
}

}  // namespace
