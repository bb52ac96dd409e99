// The image options from the real Win32 window: the button, the dialog
// answered from another thread, the registry across a restart, the support
// note, the next batch.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/conversion_job.h"
#include "app/image_options_settings.h"
#include "owned_dialog.h"
#include "platform/fs.h"
#include "platform/win32/wide.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace {

// Waits for the options dialog of `owner`, picks item `choices[i]` of each
// combo box (-1 leaves it), records what each showed, then presses `button`.
std::thread AnswerOptions(HWND owner, std::vector<int> choices, int button, std::vector<int>* shown) {
  return std::thread([=] {
    for (int attempt = 0; attempt < 200; ++attempt) {
      HWND dialog = FindOwnedDialog(owner);
      if (dialog && GetDlgItem(dialog, IDC_OPTION_SIZE)) {
        for (int i = 0; i < 5; ++i) {
          HWND box = GetDlgItem(dialog, IDC_OPTION_PAGE_SIZE + i);
          shown->push_back(static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0)));
          if (choices[static_cast<std::size_t>(i)] >= 0)
            SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(choices[static_cast<std::size_t>(i)]), 0);
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return;
      }
      Sleep(50);
    }
  });
}

std::u16string NoteOf(HWND main) {
  wchar_t text[512] = {};
  GetDlgItemTextW(main, IDC_SUPPORT_NOTE, text, 512);
  return FromWide(text);
}

class OptionsTest : public WindowTest {
 protected:
  static void SetUpTestSuite() { RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey); }
  static void TearDownTestSuite() { RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey); }
};

TEST_F(OptionsTest, OptionsChosenInTheDialogAreRememberedAndUsed) {
  EXPECT_EQ(ControlText(IDC_OPTIONS), u"选项(&O)…");
  EXPECT_EQ(NoteOf(Main()), kSupportNoteText);

  std::vector<int> shown;
  // A4, orientation left, 铺满, 20 mm, 小.
  std::thread answer = AnswerOptions(Main(), {1, -1, 1, 3, 2}, IDOK, &shown);
  Command(IDC_OPTIONS);
  answer.join();
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 0}));
  const ImageOptions expected{PageSizeChoice::A4, PageOrientation::Auto, PageFit::Cover, 20, ImageSizeChoice::Small};
  EXPECT_EQ(Model().CurrentImageOptions(), expected);
  EXPECT_EQ(NoteOf(Main()), std::u16string(u"页面：A4 铺满，20 mm；压缩：小　") + kSupportNoteText);

  // Cancelled: nothing changes, and the dialog showed the options in force.
  shown.clear();
  answer = AnswerOptions(Main(), {0, 0, 0, 0, 0}, IDCANCEL, &shown);
  Command(IDC_OPTIONS);
  answer.join();
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 3, 2}));
  EXPECT_EQ(Model().CurrentImageOptions(), expected);

  // The next batch converts with them: an A4 page (landscape for the wide image).
  TempDir dir;
  ASSERT_TRUE(WriteTestFile(dir / u"wide.bmp", SmallBmp(4, 3)));
  Model().AddPaths({dir / u"wide.bmp"});
  Command(IDC_CONVERT);
  ASSERT_TRUE(PumpUntil([&] { return !Model().Busy(); }, 120000));
  std::string pdf;
  ASSERT_EQ(platform::ReadWholeFile(dir / u"wide.pdf", pdf), platform::ReadStatus::Ok);
  EXPECT_NE(pdf.find("/MediaBox [0 0 841.8898 595.2756]"), std::string::npos);

  // A restart reads them back from the registry.
  MainWindow again(TestSystemCalls());
  HWND second = again.Create(GetModuleHandleW(nullptr));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(again.Model().CurrentImageOptions(), expected);
  EXPECT_EQ(NoteOf(second), NoteOf(Main()));
  DestroyWindow(second);
}

TEST_F(OptionsTest, ForeignOrDamagedValuesFallBackToTheDefault) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey);
  const DWORD number = 4;
  RegSetKeyValueW(HKEY_CURRENT_USER, kTestSettingsKey, L"PageSize", REG_DWORD, &number, sizeof number);
  const wchar_t fit[] = L"fill", margin[] = L"10", size[] = L"standard";
  RegSetKeyValueW(HKEY_CURRENT_USER, kTestSettingsKey, L"Fit", REG_SZ, fit, sizeof fit);
  RegSetKeyValueW(HKEY_CURRENT_USER, kTestSettingsKey, L"MarginMm", REG_SZ, margin, sizeof margin);
  RegSetKeyValueW(HKEY_CURRENT_USER, kTestSettingsKey, L"ImageSize", REG_SZ, size, sizeof size);
  MainWindow again(TestSystemCalls());
  HWND second = again.Create(GetModuleHandleW(nullptr));
  ASSERT_NE(second, nullptr);
  ImageOptions expected;
  expected.marginMm = 10;
  expected.size = ImageSizeChoice::Standard;
  EXPECT_EQ(again.Model().CurrentImageOptions(), expected);
  DestroyWindow(second);
  RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey);
}

}  // namespace
