// Whole batches through the real window: IDC_CONVERT starts the worker thread,
// its posted status texts reach the status line, and the result box shows the
// worker's job-done payload. Real image conversion (GDI+) and the real merge.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/win32/wide.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace {

class BatchTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(WriteTestFile(dir / u"照片.bmp", SmallBmp(4, 3)));
    pdf = pdftest::SimpleDocument(2);
    ASSERT_TRUE(WriteTestFile(dir / u"文档.pdf", pdf));
  }

  // Pumps until the result box has been shown, recording every status text.
  // The bar too: every change of (shown, position, range, marquee) is kept.
  bool RunUntilResult() {
    std::u16string last = StatusText();
    statuses.push_back(last);
    bars.push_back(Bar());
    return PumpUntil(
        [&] {
          if (StatusText() != last) statuses.push_back(last = StatusText());
          if (Bar() != bars.back()) bars.push_back(Bar());
          return !Model().Busy();
        },
        120000);
  }

  struct BarState {
    bool shown;
    int position, maximum;
    bool marquee;
    friend bool operator==(const BarState&, const BarState&) = default;
  };
  BarState Bar() const {
    HWND bar = window->ProgressBar();
    const bool marquee = (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) != 0;
    return {(GetWindowLongPtrW(bar, GWL_STYLE) & WS_VISIBLE) != 0, static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)),
            static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)), marquee};
  }
  std::vector<BarState> bars;

  static bool StartsWithPdfHeader(const std::u16string& path) {
    std::string bytes;
    return platform::ReadWholeFile(path, bytes) == platform::ReadStatus::Ok && bytes.rfind("%PDF-", 0) == 0;
  }

  std::string Joined() const {
    std::string all;
    for (const std::u16string& s : statuses) all += Utf16ToUtf8(s) + " | ";
    return all;
  }

  TempDir dir;
  std::string pdf;
  std::vector<std::u16string> statuses;
};

TEST_F(BatchTest, WithoutMergingTheImageGetsItsPdfBesideIt) {
  Model().AddPaths({dir / u"照片.bmp", dir / u"文档.pdf"});
  Command(IDC_CONVERT);
  EXPECT_TRUE(Model().Busy());
  EXPECT_NE(window->WorkerThread(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Main(), IDC_CONVERT)));
  EXPECT_EQ(ControlText(IDC_CONVERT), u"取消");
  EXPECT_EQ(StatusText(), u"正在处理，请稍候...");

  // The list is locked while the batch runs.
  Command(IDC_CLEAR_LIST);
  EXPECT_EQ(ListRows().size(), 2u);
  EXPECT_TRUE(boxes.empty());

  ASSERT_TRUE(RunUntilResult());
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(taskDialogButtons.size(), 1u);  // with 打开输出文件夹: the PDF was placed
  // 0 of 2, then each file, then hidden for the result.
  EXPECT_EQ(bars, (std::vector<BarState>{{true, 0, 2, false}, {true, 1, 2, false}, {true, 2, 2, false},
                                         {false, 0, 2, false}}));
  EXPECT_EQ(ControlText(IDC_CONVERT), u"一键转换为PDF(&C)");
  EXPECT_EQ(boxes[0].caption, u"转换完成");
  EXPECT_EQ(boxes[0].text, u"全部转换成功，共 1 个文件。\n\n输出目录：\n" + dir.path());
  EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_TRUE(StartsWithPdfHeader(dir / u"照片.pdf"));
  std::string untouched;
  ASSERT_EQ(platform::ReadWholeFile(dir / u"文档.pdf", untouched), platform::ReadStatus::Ok);
  EXPECT_EQ(untouched, pdf);

  // In list order, which the add step sorted by name.
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"正在处理，请稍候...", u"正在转换 (1/2)：文档.pdf",
                                                   u"正在转换 (2/2)：照片.bmp", u"就绪"}))
      << Joined();
  EXPECT_FALSE(Model().Busy());
  EXPECT_EQ(window->WorkerThread(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Main(), IDC_CONVERT)));
}

TEST_F(BatchTest, MergingPutsEveryInputIntoOneFile) {
  Model().AddPaths({dir / u"照片.bmp", dir / u"文档.pdf", dir / u"坏.png"});
  ASSERT_TRUE(WriteTestFile(dir / u"坏.png", "not an image"));
  CheckDlgButton(Main(), IDC_MERGE, BST_CHECKED);
  SetDlgItemTextW(Main(), IDC_MERGE_NAME, L"合集");
  Command(IDC_CONVERT);
  ASSERT_TRUE(RunUntilResult());

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"合并完成");
  ASSERT_GE(bars.size(), 2u);
  EXPECT_EQ(bars[bars.size() - 2], (BarState{true, 3, 3, true}));  // merging: a marquee
  EXPECT_FALSE(bars.back().shown);
  const std::u16string target = dir / u"合集_合并.pdf";
  EXPECT_EQ(boxes[0].text.rfind(u"已生成：\n" + target + u"\n\n共 3 页 / 2 个书签（并入 2 个文件）", 0), 0u)
      << Utf16ToUtf8(boxes[0].text);
  EXPECT_NE(boxes[0].text.find(u"转换失败 1 个：\n坏.png  ("), std::u16string::npos) << Utf16ToUtf8(boxes[0].text);
  EXPECT_TRUE(StartsWithPdfHeader(target));
  EXPECT_FALSE(platform::PathExists(dir / u"照片.pdf"));  // merged, not placed
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"正在处理，请稍候...", u"正在转换 (1/3)：坏.png",
                                                   u"正在转换 (2/3)：文档.pdf", u"正在转换 (3/3)：照片.bmp",
                                                   u"正在合并PDF...", u"就绪"}))
      << Joined();
  EXPECT_FALSE(Model().Busy());
}

}  // namespace
