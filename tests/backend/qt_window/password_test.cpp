// Locked PDFs through the real Qt window and the real worker: the question
// beside the window, three tries, one answer opening two files, skip, and a
// cancel while the question shows; the output's password asked twice.
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>

#include "platform/fs.h"
#include "qt_window_fixture.h"
#include "support/temp_dir.h"

namespace {


class QtPasswordTest : public QtWindowTest {
 protected:
  // A copy of the fixture `name` in the test's folder, where the merged
  // file then lands beside it.
  std::u16string Locked(std::u16string_view name) {
    const std::u16string to = dir / (std::u16string(name) + u".pdf");
    if (!platform::PathExists(to)) {
      std::string bytes;
      EXPECT_EQ(platform::ReadWholeFile(TestDataPath(u"pdf/encrypted/" + std::u16string(name) + u".pdf"), bytes),
                platform::ReadStatus::Ok);
      EXPECT_TRUE(platform::WriteNewFile(to, bytes));
    }
    return to;
  }
  TempDir dir;

  // Waits for the next question and answers it: `typed` (null: 跳过), the
  // check box as `forOthers`. Returns whether it said "密码不正确".
  bool Answer(const char16_t* typed, bool forOthers = false) {
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->PasswordDialog() != nullptr; }, 60000));
    QDialog* dialog = window->PasswordDialog();
    if (!dialog) return false;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    const bool wrong = dialog->findChild<QLabel*>(QStringLiteral("wrongPassword")) != nullptr;
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    if (typed) {
      field->setText(ToQString(typed));
      dialog->findChild<QCheckBox*>(QStringLiteral("useForOtherFiles"))->setChecked(forOthers);
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("passwordOk")), Qt::LeftButton);
    } else {
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("passwordSkip")), Qt::LeftButton);
    }
    // The dialog goes before the next one can come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->PasswordDialog() != dialog; }, 10000));
    ++answered;
    return wrong;
  }

  const Box& Result() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Model().Busy(); }, 120000));
    EXPECT_FALSE(boxes.empty());
    return boxes.back();
  }

  void Merge(const std::vector<std::u16string>& inputs) {
    SetList(inputs);
    QTest::mouseClick(Control<QCheckBox>(ControlId::Merge), Qt::LeftButton);
    Click(ControlId::Convert);
  }

  int answered = 0;
};

// Two wrong answers then the right one with the tick: the next locked file
// opens with it unasked. The third file is skipped at once.
TEST_F(QtPasswordTest, ThreeTriesAndOneAnswerForTheOtherFiles) {
  Merge({Locked(u"locked_aes_256"), Locked(u"locked_rc4_128"), Locked(u"user_password")});
  EXPECT_FALSE(Answer(u"a"));
  EXPECT_TRUE(Answer(u"b"));
  EXPECT_TRUE(Answer(u"user-pw", true));
  EXPECT_FALSE(Answer(nullptr));  // user_password.pdf: skipped
  const Box& result = Result();
  EXPECT_EQ(answered, 4);
  EXPECT_EQ(result.caption, u"合并完成");
  EXPECT_TRUE(platform::PathExists(dir / u"转换结果_合并.pdf"));
  EXPECT_NE(result.text.find(u"共 4 页 / 2 个书签（并入 2 个文件）"), std::u16string::npos) << Utf16ToUtf8(result.text);
  EXPECT_NE(result.text.find(u"user_password.pdf  (需要打开密码)"), std::u16string::npos) << Utf16ToUtf8(result.text);
}

TEST_F(QtPasswordTest, ThreeWrongAnswersSkipTheFile) {
  Merge({Locked(u"locked_aes_256"), Locked(u"source")});
  EXPECT_FALSE(Answer(u"a"));
  EXPECT_TRUE(Answer(u"b"));
  EXPECT_TRUE(Answer(u"c"));
  const Box& result = Result();
  EXPECT_EQ(answered, 3);
  EXPECT_NE(result.text.find(u"locked_aes_256.pdf  (密码不正确)"), std::u16string::npos) << Utf16ToUtf8(result.text);
}

// The cancel button while the question shows: the dialog goes, the merge is
// not placed.
TEST_F(QtPasswordTest, ACancelClosesTheQuestion) {
  Merge({Locked(u"locked_aes_256"), Locked(u"locked_rc4_128")});
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->PasswordDialog() != nullptr; }, 60000));
  QPointer<QDialog> dialog = window->PasswordDialog();
  Click(ControlId::Convert);  // 取消
  EXPECT_EQ(window->PasswordDialog(), nullptr);
  const Box& result = Result();
  EXPECT_EQ(result.caption, u"已取消");
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 10000));
}

// "加密输出": the password typed twice before the batch starts; entries that
// differ are refused in the dialog; cancelled, no batch starts.
TEST_F(QtPasswordTest, TheOutputPasswordIsAskedTwiceAtTheStart) {
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  QTest::mouseClick(Control<QCheckBox>(ControlId::EncryptOutput), Qt::LeftButton);
  EXPECT_EQ(Control<QCheckBox>(ControlId::EncryptOutput)->text(), QStringLiteral("加密输出(&E)"));
  Click(ControlId::Convert);  // the fixture cancels the dialog
  EXPECT_EQ(held, nullptr);
  EXPECT_FALSE(Model().Busy());

  std::vector<QString> notes;
  answerPasswordDialog = [&notes](QDialog& dialog) {
    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("outputPassword"));
    auto* second = dialog.findChild<QLineEdit*>(QStringLiteral("outputPasswordAgain"));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("outputPasswordNote"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    EXPECT_EQ(first->echoMode(), QLineEdit::Password);
    EXPECT_EQ(second->echoMode(), QLineEdit::Password);
    QAbstractButton* ok = nullptr;
    for (QAbstractButton* b : buttons->buttons())
      if (b->text() == QStringLiteral("确定")) ok = b;
    if (!ok) return int(QDialog::Rejected);
    ok->click();  // both empty
    notes.push_back(note->text());
    first->setText(QStringLiteral("输出密码"));
    second->setText(QStringLiteral("输出密吗"));
    ok->click();
    notes.push_back(note->text());
    EXPECT_FALSE(dialog.result() == QDialog::Accepted);
    second->setText(QStringLiteral("输出密码"));
    ok->click();
    return dialog.result();
  };
  Click(ControlId::Convert);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->outputPassword.view(), u"输出密码");
  EXPECT_EQ(notes, (std::vector<QString>{QStringLiteral("密码不能为空。"), QStringLiteral("两次输入的密码不一致。")}));
  Model().OnJobDone(nullptr);
}

}  // namespace
