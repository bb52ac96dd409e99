// The image options dialog, its template built in memory: no resource
// script is needed for six rows of a label and a drop-down list and a check box.
#include <windows.h>

#include <string>
#include <vector>

#include "app/sheet_settings.h"
#include "app/window_layout.h"
#include "base/format.h"
#include "gui/win32/dialogs.h"
#include "gui/win32/window_identifiers.h"

namespace {

// The template's bytes, each item aligned to four bytes as the system wants.
class DialogTemplate {
 public:
  DialogTemplate(const char16_t* title, short width, short height) {
    DLGTEMPLATE dialog{};
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    dialog.cx = width;
    dialog.cy = height;
    Append(&dialog, sizeof dialog);
    Word(0);  // no menu
    Word(0);  // the default class
    Text(title);
    Word(9);  // points
    Text(u"MS Shell Dlg");
  }

  // `windowClass` is a predefined class atom (0x0080 button, 0x0082 static, 0x0085 combo box).
  void Item(WORD windowClass, int id, DWORD style, short x, short y, short width, short height,
            const char16_t* text) {
    Align();
    DLGITEMTEMPLATE item{};
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = width;
    item.cy = height;
    item.id = static_cast<WORD>(id);
    Append(&item, sizeof item);
    Word(0xFFFF);
    Word(windowClass);
    Text(text);
    Word(0);  // no creation data
    ++reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit;
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  // Kept out of line: inlined into the constructor, the release compiler's
  // overread check mistakes the sizes of the texts appended.
  [[gnu::noinline]] void Append(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  void Word(WORD w) { Append(&w, sizeof w); }
  void Text(const char16_t* s) { Append(s, (std::char_traits<char16_t>::length(s) + 1) * sizeof(char16_t)); }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }

  // The allocation is aligned beyond the DWORD boundary the template needs.
  std::vector<unsigned char> bytes_;
};

constexpr WORD kButton = 0x0080, kStatic = 0x0082, kComboBox = 0x0085;

void AddChoice(HWND dialog, int id, std::u16string_view label, int value, int selected) {
  HWND box = GetDlgItem(dialog, id);
  const std::u16string text(label);
  const LRESULT index = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
  if (value == selected) SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

template <typename E>
void AddChoices(HWND dialog, int id, std::initializer_list<E> values, E selected) {
  for (E v : values) AddChoice(dialog, id, ChoiceLabel(v), static_cast<int>(v), static_cast<int>(selected));
}

// The selected item's value, or `fallback` with none selected.
int Selected(HWND dialog, int id, int fallback) {
  HWND box = GetDlgItem(dialog, id);
  const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? fallback : static_cast<int>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// What the dialog edits.
struct Choices {
  ImageOptions image;
  SheetOptions sheets;
};

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* choices = reinterpret_cast<Choices*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const Choices& c = *reinterpret_cast<Choices*>(lParam);
      const ImageOptions& o = c.image;
      AddChoices(dialog, IDC_OPTION_PAGE_SIZE,
                 {PageSizeChoice::Original, PageSizeChoice::A4, PageSizeChoice::A3, PageSizeChoice::Letter},
                 o.pageSize);
      AddChoices(dialog, IDC_OPTION_ORIENTATION,
                 {PageOrientation::Auto, PageOrientation::Portrait, PageOrientation::Landscape}, o.orientation);
      AddChoices(dialog, IDC_OPTION_FIT, {PageFit::Contain, PageFit::Cover}, o.fit);
      for (int mm : kPageMarginsMm) AddChoice(dialog, IDC_OPTION_MARGIN, FormatText(u"%d mm", mm), mm, o.marginMm);
      AddChoices(dialog, IDC_OPTION_SIZE, {ImageSizeChoice::Original, ImageSizeChoice::Standard, ImageSizeChoice::Small},
                 o.size);
      for (SheetLayout v : kSheetLayouts)
        AddChoice(dialog, IDC_OPTION_SHEET_LAYOUT, SheetLayoutLabel(v), static_cast<int>(v),
                  static_cast<int>(c.sheets.layout));
      CheckDlgButton(dialog, IDC_OPTION_CUT_LINES, c.sheets.cutLines ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && choices) {
        ImageOptions* options = &choices->image;
        options->pageSize = static_cast<PageSizeChoice>(
            Selected(dialog, IDC_OPTION_PAGE_SIZE, static_cast<int>(options->pageSize)));
        options->orientation = static_cast<PageOrientation>(
            Selected(dialog, IDC_OPTION_ORIENTATION, static_cast<int>(options->orientation)));
        options->fit = static_cast<PageFit>(Selected(dialog, IDC_OPTION_FIT, static_cast<int>(options->fit)));
        options->marginMm = Selected(dialog, IDC_OPTION_MARGIN, options->marginMm);
        options->size = static_cast<ImageSizeChoice>(Selected(dialog, IDC_OPTION_SIZE, static_cast<int>(options->size)));
        SheetOptions& sheets = choices->sheets;
        sheets.layout = static_cast<SheetLayout>(
            Selected(dialog, IDC_OPTION_SHEET_LAYOUT, static_cast<int>(sheets.layout)));
        sheets.cutLines = IsDlgButtonChecked(dialog, IDC_OPTION_CUT_LINES) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool ShowImageOptionsDialog(HWND owner, ImageOptions& options, SheetOptions& sheets) {
  DialogTemplate t(kImageOptionsTitle, 200, 158);
  const char16_t* labels[] = {kImageOptionsPageSizeLabel, kImageOptionsOrientationLabel, kImageOptionsFitLabel,
                              kImageOptionsMarginLabel, kImageOptionsSizeLabel, kSheetLayoutLabel};
  for (int i = 0; i < 6; ++i) {
    const short y = static_cast<short>(10 + 19 * i);
    t.Item(kStatic, -1, SS_LEFT, 10, static_cast<short>(y + 2), 60, 10, labels[i]);
    t.Item(kComboBox, IDC_OPTION_PAGE_SIZE + i, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 75, y, 115, 80, u"");
  }
  t.Item(kButton, IDC_OPTION_CUT_LINES, BS_AUTOCHECKBOX | WS_TABSTOP, 75, 124, 115, 10, kCutLinesLabel);
  t.Item(kButton, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 80, 138, 52, 14, kTextOk);
  t.Item(kButton, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 138, 138, 52, 14, kTextCancel);
  Choices chosen{options, sheets};
  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner, OptionsProc,
                              reinterpret_cast<LPARAM>(&chosen)) != IDOK)
    return false;
  options = chosen.image;
  sheets = chosen.sheets;
  return true;
}
