/*
 * Answers OLE's drag calls for a window and turns a dropped shell file list into a posted message.
 * DragEnter inspects the data once and keeps the verdict in accept_, DragOver repeats it, and
 * DragLeave or Drop clears it. Drop does not rely on that verdict: it asks the data object again,
 * copies the names to the heap and posts them, so the files are handled after the drag source has
 * its answer.
 */
#include "gui/win32/drop_target.h"

#include "platform/win32/wide.h"

namespace {

FORMATETC FileListFormat() {
  FORMATETC format{};
  format.cfFormat = CF_HDROP;
  format.ptd = nullptr;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_HGLOBAL;
  return format;
}

}  // namespace

bool OffersFileList(IDataObject* data) {
  if (!data) return false;
  FORMATETC format = FileListFormat();
  return data->QueryGetData(&format) == S_OK;
}

DroppedPaths ReadDroppedFileNames(HDROP drop) {
  DroppedPaths paths;
  // Index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    // The reported length leaves out the terminating zero: C:\a.pdf gives 8 and needs a buffer of
    // 9.
    std::wstring name(length + 1, L'\0');
    if (DragQueryFileW(drop, i, name.data(), length + 1) != 0) paths.push_back(FromWide(name.c_str()));
  }
  return paths;
}

TolvexDropTarget::TolvexDropTarget(HWND notifyWindow, DropHighlightCallback highlight, void* userData,
                                   DropRowCallback dropRow)
    : refCount_(1),
      notifyWindow_(notifyWindow),
      highlight_(highlight),
      dropRow_(dropRow),
      userData_(userData),
      accept_(false) {}

HRESULT STDMETHODCALLTYPE TolvexDropTarget::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TolvexDropTarget::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&refCount_));
}

ULONG STDMETHODCALLTYPE TolvexDropTarget::Release() {
  // The count is kept in a local because refCount_ is gone once the object deletes itself.
  const LONG count = InterlockedDecrement(&refCount_);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

void TolvexDropTarget::Highlight(bool on) {
  if (highlight_) highlight_(on, userData_);
}

HRESULT STDMETHODCALLTYPE TolvexDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_POINTER;
  accept_ = OffersFileList(data);
  *effect = accept_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  Highlight(accept_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TolvexDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_POINTER;
  *effect = accept_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TolvexDropTarget::DragLeave() {
  accept_ = false;
  Highlight(false);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TolvexDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  if (!effect) return E_POINTER;
  // OLE sends no DragLeave after a drop, so the state and highlight are reset here.
  accept_ = false;
  Highlight(false);

  DroppedPaths* paths = nullptr;
  FORMATETC format = FileListFormat();
  STGMEDIUM medium{};
  if (OffersFileList(data) && data->GetData(&format, &medium) == S_OK) {
    paths = new DroppedPaths;
    // When the lock fails the list stays empty, and the drop ends below as refused.
    if (void* locked = GlobalLock(medium.hGlobal)) {
      *paths = ReadDroppedFileNames(static_cast<HDROP>(locked));
      GlobalUnlock(medium.hGlobal);
    }
    // The names are copies by now; the HDROP memory goes with the medium.
    ReleaseStgMedium(&medium);
  }

  if (paths && !paths->empty() && notifyWindow_ && IsWindow(notifyWindow_)) {
    // Ownership passes with the post; a failed post has freed the list.
    const int row = dropRow_ ? dropRow_(point, userData_) : -1;
    // Row 3 is sent as 4 and row 0 as 1, which leaves 0 free for -1, the end of the list.
    const WPARAM at = row >= 0 ? static_cast<WPARAM>(row) + 1 : 0;
    if (PostOwnedPayload(notifyWindow_, WM_APP_FILES_DROPPED, paths, at)) {
      *effect = DROPEFFECT_COPY;
      return S_OK;
    }
    // Cleared so that the delete below does not free the list a second time.
    paths = nullptr;
  }
  // Reached with a null pointer, an empty list or a list whose window is gone; the source is told
  // that nothing was copied.
  delete paths;
  *effect = DROPEFFECT_NONE;
  return S_OK;
}
