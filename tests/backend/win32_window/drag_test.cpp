// Rows dragged inside the list, and files dropped onto a row of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/win32/drop_target.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace {

using Rows = std::vector<std::u16string>;

class DragTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Model().AddPaths({u"C:\\r0.jpg", u"C:\\r1.jpg", u"C:\\r2.jpg", u"C:\\r3.jpg", u"C:\\r4.jpg"});
  }
  // A point in row `row` of the list, in its upper or lower half.
  POINT InRow(int row, bool lowerHalf) {
    RECT r{};
    SendMessageW(window->ListBox(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 20, lowerHalf ? r.bottom - 2 : r.top + 2};
  }
  void Mouse(UINT message, POINT at, WPARAM keys = MK_LBUTTON) {
    SendMessageW(window->ListBox(), message, keys, MAKELPARAM(at.x, at.y));
  }
  Rows Named(std::initializer_list<int> order) {
    Rows rows;
    for (int i : order) rows.push_back(u"C:\\r" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".jpg");
    return rows;
  }
};

TEST_F(DragTest, SelectedRowsDraggedTogetherLandAtTheDropLine) {
  SelectRows({0, 2});
  Mouse(WM_LBUTTONDOWN, InRow(2, false));
  EXPECT_EQ(ListSelection(), (std::vector<int>{0, 2}));  // the press keeps the selection
  EXPECT_EQ(window->DropLine(), -1);                      // not yet a drag
  Mouse(WM_MOUSEMOVE, InRow(3, true));
  EXPECT_EQ(window->DropLine(), 4);  // below row 3: before row 4
  Mouse(WM_MOUSEMOVE, InRow(4, false));
  EXPECT_EQ(window->DropLine(), 4);
  Mouse(WM_LBUTTONUP, InRow(4, false), 0);
  EXPECT_EQ(ListRows(), Named({1, 3, 0, 2, 4}));
  EXPECT_EQ(ListSelection(), (std::vector<int>{2, 3}));
  EXPECT_EQ(window->DropLine(), -1);

  // Upwards, to the top.
  Mouse(WM_LBUTTONDOWN, InRow(3, false));
  Mouse(WM_MOUSEMOVE, InRow(0, false));
  Mouse(WM_LBUTTONUP, InRow(0, false), 0);
  EXPECT_EQ(ListRows(), Named({0, 2, 1, 3, 4}));
  EXPECT_EQ(ListSelection(), (std::vector<int>{0, 1}));
}

TEST_F(DragTest, APressWithoutMovingSelectsThatRowAlone) {
  SelectRows({1, 3});
  Mouse(WM_LBUTTONDOWN, InRow(3, false));
  Mouse(WM_LBUTTONUP, InRow(3, false), 0);
  EXPECT_EQ(ListRows(), Named({0, 1, 2, 3, 4}));
  EXPECT_EQ(ListSelection(), (std::vector<int>{3}));
}

TEST_F(DragTest, FilesDroppedOntoARowLandBeforeIt) {
  TempDir dir;
  const std::u16string a = dir / u"新.jpg", b = dir / u"新.pdf";
  ASSERT_TRUE(WriteTestFile(a, "x"));
  ASSERT_TRUE(WriteTestFile(b, "x"));
  // Where the list's drop target says a drop lands.
  POINT row1 = InRow(1, false), row4Low = InRow(4, true), below = InRow(4, true);
  below.y += 40;
  for (POINT* p : {&row1, &row4Low, &below}) ClientToScreen(window->ListBox(), p);
  EXPECT_EQ(window->ListDropRowAt(POINTL{row1.x, row1.y}), 1);
  EXPECT_EQ(window->ListDropRowAt(POINTL{row4Low.x, row4Low.y}), -1);  // after the last: the end
  EXPECT_EQ(window->ListDropRowAt(POINTL{below.x, below.y}), -1);

  PostMessageW(Main(), WM_APP_FILES_DROPPED, 1 + 1, reinterpret_cast<LPARAM>(new DroppedPaths{b, a}));
  MSG msg;
  while (PeekMessageW(&msg, Main(), WM_APP_FILES_DROPPED, WM_APP_FILES_DROPPED, PM_REMOVE)) DispatchMessageW(&msg);
  Rows expected = Named({0});
  expected.push_back(a);  // the batch sorted, as every batch is
  expected.push_back(b);
  for (const std::u16string& rest : Named({1, 2, 3, 4})) expected.push_back(rest);
  EXPECT_EQ(ListRows(), expected);
}

}  // namespace
