// Locked PDFs through the real Win32 window and the real worker: the
// question beside the window, three tries, one answer opening two files,
// skip, and a cancel while the question shows; the output's password asked
// twice in a modal dialog, answered from another thread as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/text.h"
#include "gui/win32/password_dialogs.h"
#include "owned_dialog.h"
#include "platform/win32/wide.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace {


std::u16string DialogText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return FromWide(text);
}

class PasswordWindowTest : public WindowTest {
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

  void Merge(const std::vector<std::u16string>& inputs) {
    Model().AddPaths(inputs);
    CheckDlgButton(Main(), IDC_MERGE, BST_CHECKED);
    Command(IDC_CONVERT);
  }

  // Waits for the next question and answers it: `typed` (null: 跳过), the
  // check box as `forOthers`. Returns whether it said "密码不正确".
  bool Answer(const char16_t* typed, bool forOthers = false) {
    EXPECT_TRUE(PumpUntil([this] { return window->PasswordDialog() != nullptr; }, 60000));
    HWND dialog = window->PasswordDialog();
    if (!dialog) return false;
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(IsWindowEnabled(Main())) << "the main window stays usable";
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), Main());
    EXPECT_NE(GetWindowLongPtrW(GetDlgItem(dialog, IDC_PASSWORD_FIELD), GWL_STYLE) & ES_PASSWORD, 0);
    EXPECT_EQ(DialogText(dialog, IDC_PASSWORD_FOR_OTHERS), u"其余文件也用此密码");
    const bool wrong = GetDlgItem(dialog, IDC_PASSWORD_WRONG) != nullptr;
    if (wrong) {
      EXPECT_EQ(DialogText(dialog, IDC_PASSWORD_WRONG), u"密码不正确");
    }
    if (typed) {
      SetDlgItemTextW(dialog, IDC_PASSWORD_FIELD, reinterpret_cast<const wchar_t*>(typed));
      CheckDlgButton(dialog, IDC_PASSWORD_FOR_OTHERS, forOthers ? BST_CHECKED : BST_UNCHECKED);
      SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else {
      EXPECT_EQ(DialogText(dialog, IDCANCEL), u"跳过");
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_FALSE(IsWindow(dialog));
    return wrong;
  }

  const ShownBox& Result() {
    EXPECT_TRUE(PumpUntil([this] { return !Model().Busy(); }, 120000));
    EXPECT_FALSE(boxes.empty());
    return boxes.back();
  }
};

TEST_F(PasswordWindowTest, ThreeTriesAndOneAnswerForTheOtherFiles) {
  Merge({Locked(u"locked_aes_256"), Locked(u"locked_rc4_128"), Locked(u"user_password")});
  EXPECT_FALSE(Answer(u"a"));
  EXPECT_TRUE(Answer(u"b"));
  EXPECT_TRUE(Answer(u"user-pw", true));
  EXPECT_FALSE(Answer(nullptr));  // user_password.pdf: skipped
  const ShownBox& result = Result();
  EXPECT_EQ(result.caption, u"合并完成");
  EXPECT_TRUE(platform::PathExists(dir / u"转换结果_合并.pdf"));
  EXPECT_NE(result.text.find(u"共 4 页 / 2 个书签（并入 2 个文件）"), std::u16string::npos) << Utf16ToUtf8(result.text);
  EXPECT_NE(result.text.find(u"user_password.pdf  (需要打开密码)"), std::u16string::npos) << Utf16ToUtf8(result.text);
}

TEST_F(PasswordWindowTest, ThreeWrongAnswersSkipTheFile) {
  Merge({Locked(u"locked_aes_256_cjk"), Locked(u"source")});
  EXPECT_FALSE(Answer(u"a"));
  EXPECT_TRUE(Answer(u"b"));
  EXPECT_TRUE(Answer(u"c"));
  const ShownBox& result = Result();
  EXPECT_NE(result.text.find(u"locked_aes_256_cjk.pdf  (密码不正确)"), std::u16string::npos) << Utf16ToUtf8(result.text);
}

TEST_F(PasswordWindowTest, ACancelClosesTheQuestion) {
  Merge({Locked(u"locked_aes_256"), Locked(u"locked_rc4_128")});
  ASSERT_TRUE(PumpUntil([this] { return window->PasswordDialog() != nullptr; }, 60000));
  HWND dialog = window->PasswordDialog();
  Command(IDC_CONVERT);  // 取消
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(window->PasswordDialog(), nullptr);
  EXPECT_EQ(Result().caption, u"已取消");
}

// "加密输出": asked twice at the start; entries that differ stay in the
// dialog with a note; the agreed one goes with the job.
TEST_F(PasswordWindowTest, TheOutputPasswordIsAskedTwiceAtTheStart) {
  idleWorker = true;
  Model().AddPaths({u"C:\\a.jpg"});
  CheckDlgButton(Main(), IDC_ENCRYPT_OUTPUT, BST_CHECKED);
  EXPECT_EQ(ControlText(IDC_ENCRYPT_OUTPUT), u"加密输出(&E)");
  std::u16string firstNote, secondNote;
  std::atomic<bool> cancelDone{false};
  // First the dialog is cancelled: no batch.
  std::thread user([&] {
    HWND dialog = nullptr;
    for (int i = 0; i < 600 && !(dialog = FindOwnedDialog(Main())); ++i) Sleep(50);
    if (!dialog) return;
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    cancelDone = true;
  });
  Command(IDC_CONVERT);
  user.join();
  EXPECT_TRUE(cancelDone);
  EXPECT_FALSE(Model().Busy());

  std::thread typist([&] {
    HWND dialog = nullptr;
    for (int i = 0; i < 600 && !(dialog = FindOwnedDialog(Main())); ++i) Sleep(50);
    if (!dialog) return;
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // both empty
    firstNote = DialogText(dialog, IDC_OUTPUT_PASSWORD_NOTE);
    SetDlgItemTextW(dialog, IDC_OUTPUT_PASSWORD, L"输出密码");
    SetDlgItemTextW(dialog, IDC_OUTPUT_PASSWORD_AGAIN, L"输出密吗");
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    secondNote = DialogText(dialog, IDC_OUTPUT_PASSWORD_NOTE);
    SetDlgItemTextW(dialog, IDC_OUTPUT_PASSWORD, L"输出密码");
    SetDlgItemTextW(dialog, IDC_OUTPUT_PASSWORD_AGAIN, L"输出密码");
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  Command(IDC_CONVERT);
  typist.join();
  EXPECT_EQ(firstNote, u"密码不能为空。");
  EXPECT_EQ(secondNote, u"两次输入的密码不一致。");
  EXPECT_TRUE(Model().Busy());
}

}  // namespace
