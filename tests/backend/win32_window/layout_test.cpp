// The window's geometry: every control and the font scaled to the window's
// DPI (at creation and when the DPI changes), each text whole inside its
// control, resizing giving the list the room, the minimum, the remembered
// placement, and the list's rows as name then folder with the full path as
// the tip.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_geometry.h"
#include "app/window_placement.h"
#include "platform/win32/wide.h"
#include "window_fixture.h"

namespace {

RECT ChildRect(HWND parent, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(parent, id), &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LONG FontHeight(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(font, sizeof(logical), &logical);
  return logical.lfHeight;
}

// The width of a control's text in its own font, as the control draws it.
int TextWidthOf(HWND control) {
  wchar_t text[256] = {};
  GetWindowTextW(control, text, 256);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return r.right - r.left;
}

SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

class LayoutTest : public WindowTest {
 protected:
  // The window made anew as the program makes it, told it shows at `atDpi`.
  void Recreate(UINT atDpi) {
    SendMessageW(Main(), WM_CLOSE, 0, 0);
    window.reset();
    dpi = atDpi;
    window = std::make_unique<MainWindow>(TestSystemCalls());
    ASSERT_NE(window->Create(GetModuleHandleW(nullptr)), nullptr);
  }

  // Every control where the shared layout puts it for the client size, at
  // the window's DPI; every text inside its control with room for the frame.
  void ExpectLaidOutAt(int atDpi) {
    const SIZE client = ClientSize(Main());
    const WindowGeometry g = LayOutWindow(
        LayoutSize{UnscaleFromDpi(client.cx, atDpi), UnscaleFromDpi(client.cy, atDpi)}, window->MeasuredWidths());
    for (const ControlLayout& control : kControls) {
      SCOPED_TRACE(static_cast<int>(control.id));
      const RECT r = ChildRect(Main(), ControlIdentifier(control.id));
      const LayoutRect want = ScaleToDpi(g[control.id], atDpi);
      EXPECT_EQ(r.left, want.x);
      EXPECT_EQ(r.top, want.y);
      EXPECT_EQ(r.right - r.left, want.width);
      EXPECT_EQ(r.bottom - r.top, want.height);
      EXPECT_LE(r.right, client.cx);
      EXPECT_LE(r.bottom, client.cy);
      HWND child = GetDlgItem(Main(), ControlIdentifier(control.id));
      const int text = TextWidthOf(child);
      // Room for a button's bevel and a check box's box beside the text.
      const int frame = control.kind == ControlKind::PushButton ? ScaleToDpi(8, atDpi)
                        : control.kind == ControlKind::CheckBox ? ScaleToDpi(17, atDpi)
                                                                : 0;
      if (control.kind == ControlKind::PushButton || control.kind == ControlKind::CheckBox ||
          control.id == ControlId::MergeNameLabel) {
        EXPECT_LE(text + frame, r.right - r.left);
      }
    }
  }
};

TEST_F(LayoutTest, EveryControlAndTheFontScaleWithTheDpi) {
  struct Case {
    UINT dpi;
    LONG fontHeight;
  } cases[] = {{96, -15}, {144, -23}, {192, -30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    Recreate(c.dpi);
    EXPECT_EQ(window->Dpi(), static_cast<int>(c.dpi));
    EXPECT_EQ(FontHeight(window->Font()), c.fontHeight);
    ExpectLaidOutAt(static_cast<int>(c.dpi));
    // The start size where the screen holds it: the table's size (or what
    // the measured texts need) at this DPI.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(Main(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT outer{};
    GetWindowRect(Main(), &outer);
    const LayoutSize start = StartClientSize(window->MeasuredWidths());
    EXPECT_GE(start.width, kClientWidth);
    EXPECT_EQ(start.height, kClientHeight);
    const SIZE client = ClientSize(Main());
    if (outer.bottom - outer.top < monitor.rcWork.bottom - monitor.rcWork.top) {
      EXPECT_EQ(client.cx, ScaleToDpi(start.width, static_cast<int>(c.dpi)));
      EXPECT_EQ(client.cy, ScaleToDpi(start.height, static_cast<int>(c.dpi)));
    } else {
      // Cut down to the work area, never below the minimum.
      EXPECT_LE(outer.bottom - outer.top, monitor.rcWork.bottom - monitor.rcWork.top);
      EXPECT_GE(client.cy, window->MinimumClientPixels().cy);
    }
    // At 100 % the list and the name label are where the table has them.
    if (c.dpi == 96) {
      const RECT label = ChildRect(Main(), IDC_MERGE_NAME_LABEL);
      EXPECT_EQ(label.top, 466);
      EXPECT_EQ(ChildRect(Main(), IDC_FILE_LIST).left, 10);
      EXPECT_EQ(ChildRect(Main(), IDC_FILE_LIST).top, 50);
      EXPECT_EQ(ChildRect(Main(), IDC_FILE_LIST).bottom, 450);
    }
  }
}

TEST_F(LayoutTest, DpiChangeTakesTheSuggestedRectangleAndScalesEverything) {
  const HFONT before = window->Font();
  // 125 %, within the test screen: the system keeps a window to it.
  RECT suggested{20, 10, 20 + 1240, 10 + 960};
  dpi = 120;
  SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
  RECT outer{};
  GetWindowRect(Main(), &outer);
  EXPECT_EQ(outer.left, suggested.left);
  EXPECT_EQ(outer.top, suggested.top);
  EXPECT_EQ(outer.right, suggested.right);
  EXPECT_EQ(outer.bottom, suggested.bottom);
  EXPECT_NE(window->Font(), before);
  EXPECT_EQ(FontHeight(window->Font()), -19);
  for (const ControlLayout& control : kControls) {
    if (control.kind == ControlKind::ProgressBar) continue;
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(Main(), ControlIdentifier(control.id)), WM_GETFONT,
                                                   0, 0)),
              window->Font());
  }
  ExpectLaidOutAt(120);
}

TEST_F(LayoutTest, ResizingGivesTheListTheRoomAndKeepsTheRows) {
  for (UINT atDpi : {96u, 144u}) {
    SCOPED_TRACE(atDpi);
    Recreate(atDpi);
    std::vector<RECT> before;
    for (const ControlLayout& control : kControls) before.push_back(ChildRect(Main(), ControlIdentifier(control.id)));
    RECT outer{};
    GetWindowRect(Main(), &outer);
    // Pixels; at 144 dpi the window is as wide as the test screen already.
    const int dw = atDpi == 96 ? 60 : 0, dh = 90;
    SetWindowPos(Main(), nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER);
    const RECT list = ChildRect(Main(), IDC_FILE_LIST);
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
      const ControlLayout& control = kControls[i];
      SCOPED_TRACE(static_cast<int>(control.id));
      const RECT now = ChildRect(Main(), ControlIdentifier(control.id));
      const RECT& was = before[i];
      // Rounding from pixels to 96-dpi units and back moves an edge by at most one pixel.
      if (control.id == ControlId::FileList) {
        EXPECT_NEAR(now.right - now.left, was.right - was.left + dw, 1);
        EXPECT_NEAR(now.bottom - now.top, was.bottom - was.top + dh, 1);
      } else if (was.top < list.top) {  // the top row
        EXPECT_EQ(now.top, was.top);
        EXPECT_NEAR(now.right - now.left, was.right - was.left, 1);
        EXPECT_NEAR(now.left, was.left + (control.id == ControlId::Options ? dw : 0), 1);
      } else {  // under the list, in the same order and spacing
        EXPECT_NEAR(now.top, was.top + dh, 1);
        EXPECT_EQ(now.left, was.left);
        EXPECT_NEAR(now.bottom - now.top, was.bottom - was.top, 1);
        EXPECT_GE(now.top, list.bottom);
      }
    }
  }
}

TEST_F(LayoutTest, MinimumKeepsSixRowsAndEveryControl) {
  for (UINT atDpi : {96u, 192u}) {
    SCOPED_TRACE(atDpi);
    Recreate(atDpi);
    MINMAXINFO info{};
    SendMessageW(Main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT outer{};
    GetWindowRect(Main(), &outer);
    EXPECT_LT(info.ptMinTrackSize.y, outer.bottom - outer.top);
    SetWindowPos(Main(), nullptr, 0, 0, info.ptMinTrackSize.x, info.ptMinTrackSize.y, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ClientSize(Main()).cx, window->MinimumClientPixels().cx);
    EXPECT_EQ(ClientSize(Main()).cy, window->MinimumClientPixels().cy);
    RECT listClient{};
    GetClientRect(window->ListBox(), &listClient);
    const LRESULT rowHeight = SendMessageW(window->ListBox(), LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(rowHeight, 0);
    EXPECT_GE(listClient.bottom / rowHeight, kListMinimumRows);
    ExpectLaidOutAt(static_cast<int>(atDpi));
  }
}

TEST_F(LayoutTest, PlacementIsRememberedAndRestoredOnlyOnAScreen) {
  SetWindowPos(Main(), nullptr, 30, 20, 900, 640, SWP_NOZORDER);
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  window.reset();
  window = std::make_unique<MainWindow>(TestSystemCalls());
  ASSERT_NE(window->Create(GetModuleHandleW(nullptr)), nullptr);
  EXPECT_EQ(window->ReadSetting(kSettingWindowPlacement), u"30,20,900,640");
  ASSERT_TRUE(window->RestorePlacement());
  RECT outer{};
  GetWindowRect(Main(), &outer);
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 20);
  EXPECT_EQ(outer.right - outer.left, 900);
  EXPECT_EQ(outer.bottom - outer.top, 640);
  ExpectLaidOutAt(96);

  // A screen that is gone, and a size below the minimum, are not restored.
  for (const char16_t* saved : {u"-5000,20,900,640", u"30,20,200,100"}) {
    window->WriteSetting(kSettingWindowPlacement, saved);
    SetWindowPos(Main(), nullptr, 50, 60, 950, 700, SWP_NOZORDER);
    EXPECT_FALSE(window->RestorePlacement());
    GetWindowRect(Main(), &outer);
    EXPECT_EQ(outer.left, 50);
    EXPECT_EQ(outer.right - outer.left, 950);
  }
}

TEST_F(LayoutTest, StatusLinesCutTheirEndAndShowTheWholeTextAsATip) {
  const std::u16string text = u"注意：" + std::u16string(200, u'长') + u"结尾";
  window->SetStatusText(text);
  for (int id : {IDC_STATUS, IDC_SUPPORT_NOTE}) {
    HWND line = GetDlgItem(Main(), id);
    EXPECT_NE(GetWindowLongPtrW(line, GWL_STYLE) & SS_ENDELLIPSIS, 0) << id;
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = window->StatusTip();
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(line);
    info.hdr.code = TTN_GETDISPINFOW;
    ASSERT_NE(window->StatusTip(), nullptr);
    SendMessageW(Main(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(FromWide(info.lpszText), id == IDC_STATUS ? text : ControlText(IDC_SUPPORT_NOTE));
  }
}

TEST_F(LayoutTest, RowsShowTheNameThenTheFolderShortenedAndTheTipTheWholePath) {
  const std::u16string deep = u"C:\\" + std::u16string(120, u'd') + u"\\" + std::u16string(120, u'e') +
                              u"\\最后的文件.pdf";
  const std::u16string longName = u"C:\\x\\" + std::u16string(160, u'n') + u".jpg";
  for (const std::u16string& path : {std::u16string(u"C:\\资料\\报告.docx"), deep, longName}) Model().AddPaths({path});
  const std::vector<std::u16string> shown = ShownRows();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], u"报告.docx — C:\\资料");
  // The name whole at the front, the folder cut in its middle to the list's width.
  EXPECT_EQ(shown[1].rfind(u"最后的文件.pdf — C:\\ddd", 0), 0u) << shown[1].size();
  EXPECT_NE(shown[1].find(u'…'), std::u16string::npos);
  EXPECT_EQ(shown[1].substr(shown[1].size() - 3), u"eee");
  RECT listClient{};
  GetClientRect(window->ListBox(), &listClient);
  HDC dc = GetDC(window->ListBox());
  HGDIOBJ old = SelectObject(dc, window->Font());
  SIZE deepSize{}, nameSize{};
  GetTextExtentPoint32W(dc, WidePtr(shown[1]), static_cast<int>(shown[1].size()), &deepSize);
  GetTextExtentPoint32W(dc, WidePtr(shown[2]), static_cast<int>(shown[2].size()), &nameSize);
  SelectObject(dc, old);
  ReleaseDC(window->ListBox(), dc);
  EXPECT_LE(deepSize.cx, listClient.right);
  // A name wider than the list: the sideways scroll reaches its end.
  EXPECT_EQ(shown[2], std::u16string(160, u'n') + u".jpg — …");
  const LRESULT extent = SendMessageW(window->ListBox(), LB_GETHORIZONTALEXTENT, 0, 0);
  EXPECT_GT(extent, listClient.right);
  EXPECT_GE(extent, nameSize.cx);

  // The tip over a row is that row's whole path.
  const LRESULT rowHeight = SendMessageW(window->ListBox(), LB_GETITEMHEIGHT, 0, 0);
  for (int row : {1, 0}) {
    SendMessageW(window->ListBox(), WM_MOUSEMOVE, 0,
                 MAKELPARAM(10, static_cast<int>(rowHeight) * row + static_cast<int>(rowHeight) / 2));
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = window->ListTip();
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(window->ListBox());
    info.hdr.code = TTN_GETDISPINFOW;
    ASSERT_NE(window->ListTip(), nullptr);
    SendMessageW(Main(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(FromWide(info.lpszText), ListRows()[static_cast<std::size_t>(row)]);
  }

  // Wider, the same row shows more of its folder and keeps its selection.
  SelectRows({1});
  RECT outer{};
  GetWindowRect(Main(), &outer);
  SetWindowPos(Main(), nullptr, 0, 0, outer.right - outer.left + 300, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_GT(ShownRows()[1].size(), shown[1].size());
  EXPECT_EQ(ListSelection(), (std::vector<int>{1}));
}

}  // namespace
