// The OLE drop target of the main window and of its list box. It accepts
// only drags that carry a shell file list (CF_HDROP) and hands a drop to the
// window asynchronously: it posts WM_APP_FILES_DROPPED with a heap-allocated
// DroppedPaths that the window procedure takes over and frees.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "gui/win32/window_identifiers.h"  // WM_APP_FILES_DROPPED

// The payload of WM_APP_FILES_DROPPED: the dropped paths, never empty.
using DroppedPaths = std::vector<std::u16string>;

// Told when an acceptable drag starts hovering (true) and when it leaves or
// drops (false).
using DropHighlightCallback = void (*)(bool on, void* userData);
// The row before which a drop at a screen point lands, or -1 for the end.
using DropRowCallback = int (*)(POINTL screenPoint, void* userData);

class TolvexDropTarget final : public IDropTarget {
 public:
  // The reference count starts at 1, owned by the creator.
  // With `dropRow`, the post's wParam is one more than the row a drop lands
  // before (zero: at the end).
  TolvexDropTarget(HWND notifyWindow, DropHighlightCallback highlight, void* userData,
                   DropRowCallback dropRow = nullptr);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

 private:
  ~TolvexDropTarget() = default;  // only Release destroys
  void Highlight(bool on);

  LONG refCount_;
  HWND notifyWindow_;
  DropHighlightCallback highlight_;
  DropRowCallback dropRow_;
  void* userData_;
  bool accept_;
};

// True when `data` is present and offers CF_HDROP in global memory.
bool OffersFileList(IDataObject* data);

// The file names of an HDROP in order; names of length 0 are skipped.
DroppedPaths ReadDroppedFileNames(HDROP drop);

// Posts `message` with the heap object `payload` as lParam. The receiver
// owns a delivered payload; when the post fails the payload is deleted here,
// since no one else will ever see it.
template <typename T>
bool PostOwnedPayload(HWND window, UINT message, T* payload, WPARAM wParam = 0) {
  if (window && PostMessageW(window, message, wParam, reinterpret_cast<LPARAM>(payload))) return true;
  delete payload;
  return false;
}
