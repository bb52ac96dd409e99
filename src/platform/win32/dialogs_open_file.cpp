/*
 * Lets the user pick input files and turns the dialog's single character buffer into full paths.
 * ChooseFiles lends the buffer to the dialog, then passes it with the reported name offset to
 * ParseOpenFileSelection.
 */
#include "platform/win32/dialogs.h"

#include <string_view>

#include "base/path.h"
#include "platform/win32/wide.h"

namespace {

// The zero-terminated string at `at`, cut at `size` when no terminator comes.
std::u16string_view StringAt(const wchar_t* buffer, std::size_t size, std::size_t at) {
  std::size_t end = at;
  while (end < size && buffer[end] != L'\0') ++end;
  // The view points into the caller's buffer; the cast relies on 16-bit wchar_t.
  return std::u16string_view(reinterpret_cast<const char16_t*>(buffer) + at, end - at);
}

// Description and pattern pairs, each zero-terminated, the list ending in an
// empty string.
constexpr wchar_t kFilter[] =
    L"支持的文件\0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.doc;*.docx;*.rtf;*.txt;*.ppt;*.pptx;*.pdf\0"
    L"图片文件\0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff\0"
    L"Word文件\0*.doc;*.docx;*.rtf;*.txt\0"
    L"PPT文件\0*.ppt;*.pptx\0"
    L"PDF文件\0*.pdf\0"
    L"所有文件\0*.*\0";

}  // namespace

std::vector<std::u16string> ParseOpenFileSelection(const wchar_t* buffer, std::size_t size, std::size_t fileOffset) {
  std::vector<std::u16string> paths;
  if (!buffer || size == 0) return paths;
  // "C:\a\b.jpg" has offset 5 with a backslash before it: one path. "C:\a", terminator, "b.jpg"
  // also has offset 5, but follows a terminator: folder plus names.
  if (fileOffset == 0 || fileOffset > size || buffer[fileOffset - 1] != L'\0') {
    std::u16string_view single = StringAt(buffer, size, 0);
    if (!single.empty()) paths.emplace_back(single);
    return paths;
  }
  std::u16string_view folder = StringAt(buffer, size, 0);
  std::size_t at = folder.size() + 1;
  while (at < size) {
    std::u16string_view name = StringAt(buffer, size, at);
    if (name.empty()) break;
    paths.push_back(PathJoin(folder, name));
    // A name cut at `size` moves `at` past the end, which stops the loop.
    at += name.size() + 1;
  }
  return paths;
}

bool ChooseFiles(HWND owner, std::vector<std::u16string>* paths) {
  // The dialog also reads this buffer as the initial file name, so it must start with a
  // terminator.
  std::wstring buffer(kOpenFileBufferChars, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(kOpenFileBufferChars);
  dialog.lpstrTitle = L"选择要转换的文件";
  // Without OFN_EXPLORER a multiple selection comes back separated by spaces, which the parser
  // would not split.
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!g_dialogFunctions.getOpenFileName(&dialog)) return false;
  *paths = ParseOpenFileSelection(buffer.data(), buffer.size(), dialog.nFileOffset);
  return true;
}
