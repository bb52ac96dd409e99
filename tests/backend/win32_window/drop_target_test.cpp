// TolvexDropTarget driven directly, as OLE would, with data objects of the
// test's own: one carrying a shell file list, one carrying only text.
#include "gui/win32/drop_target.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_data_object.h"

namespace {

// Plays the OLE drag sequence against a drop target and checks its three outputs: the effect it
// writes back, the highlight callbacks, and the path list it posts to the window. The fixture owns
// one reference to the target and hands it a log as callback context; each test supplies a
// FakeData object and calls DragEnter, DragOver, DragLeave or Drop itself. A posted list is a heap
// object carried in lParam, which TakePosted turns back into an owned pointer. The last test
// checks the posting helper alone, when the post fails.
struct HighlightLog {
  std::vector<bool> calls;
  static void Record(bool on, void* self) { static_cast<HighlightLog*>(self)->calls.push_back(on); }
};

// A message-only window to receive WM_APP_FILES_DROPPED.
class DropTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window belongs to the test's thread, so posted messages wait in this thread's queue and
    // can be read without a message loop.
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    target = new TolvexDropTarget(window, &HighlightLog::Record, &highlights);
  }
  void TearDown() override {
    // Zero here proves that the test left no reference behind and that the target kept no extra
    // one.
    EXPECT_EQ(target->Release(), 0u);
    DestroyWindow(window);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_APP_FILES_DROPPED, WM_APP_FILES_DROPPED, PM_REMOVE))
      delete reinterpret_cast<DroppedPaths*>(msg.lParam);
  }
  // The payload of the posted drop, or null when nothing was posted.
  std::unique_ptr<DroppedPaths> TakePosted() {
    MSG msg;
    // Peeking does not wait: Drop posts before it returns, so a missing message means that nothing
    // was posted. Removing it makes a second call return null unless there was a second post.
    if (!PeekMessageW(&msg, window, WM_APP_FILES_DROPPED, WM_APP_FILES_DROPPED, PM_REMOVE)) return nullptr;
    EXPECT_EQ(msg.wParam, 0u);
    return std::unique_ptr<DroppedPaths>(reinterpret_cast<DroppedPaths*>(msg.lParam));
  }

  HWND window = nullptr;
  TolvexDropTarget* target = nullptr;
  // The target holds this log's address, so the log must outlive it; TearDown releases the target
  // before the members are destroyed.
  HighlightLog highlights;
  POINTL point{10, 10};
};

TEST_F(DropTargetTest, QueryInterfaceAndReferenceCount) {
  EXPECT_EQ(target->AddRef(), 2u);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(target->QueryInterface(IID_IDropTarget, &object), S_OK);
  EXPECT_EQ(object, static_cast<IDropTarget*>(target));
  EXPECT_EQ(target->QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, static_cast<IDropTarget*>(target));
  // The pointer still holds the target from the call before, so the null check below shows that a
  // failed query clears it.
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(target->QueryInterface(IID_IDropTarget, nullptr), E_POINTER);
  // The count starts at 1; AddRef and the two successful queries raise it to 4, and the two failed
  // queries add nothing, so the first Release returns 3.
  EXPECT_EQ(target->Release(), 3u);
  EXPECT_EQ(target->Release(), 2u);
  EXPECT_EQ(target->Release(), 1u);  // TearDown drops the last one
}

TEST_F(DropTargetTest, FileListIsAcceptedHighlightedAndPosted) {
  FakeData data(CF_HDROP, DropFilesBlock({L"C:\\in\\a.jpg", L"C:\\in\\文档.docx", L"C:\\in\\sub"}));
  DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
  EXPECT_EQ(target->DragEnter(&data, MK_LBUTTON, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  // Only a move is offered now, yet copy is still expected: the answer does not depend on the
  // effects passed in.
  effect = DROPEFFECT_MOVE;
  EXPECT_EQ(target->DragOver(MK_LBUTTON, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(target->Drop(&data, 0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  // One call on entering and one on dropping; DragOver, which runs repeatedly during a drag, adds
  // none.
  EXPECT_EQ(highlights.calls, (std::vector<bool>{true, false}));

  std::unique_ptr<DroppedPaths> posted = TakePosted();
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(*posted, (DroppedPaths{u"C:\\in\\a.jpg", u"C:\\in\\文档.docx", u"C:\\in\\sub"}));
  EXPECT_EQ(TakePosted(), nullptr);  // exactly one post per drop

  // After the drop the target no longer accepts until the next DragEnter.
  EXPECT_EQ(target->DragOver(0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
}

TEST_F(DropTargetTest, TextOnlyDragIsRefusedAndNothingPosted) {
  // The explicit length of 6 keeps the embedded zero bytes: "hi" in UTF-16 with its terminator.
  FakeData data(CF_UNICODETEXT, std::string("h\0i\0\0\0", 6));
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->DragEnter(&data, 0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  // DragOver receives no data object, so its answer can only come from what DragEnter remembered.
  EXPECT_EQ(target->DragOver(0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->Drop(&data, 0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  // The refusal rests on the format query alone; no data was fetched.
  EXPECT_EQ(data.handedOut, 0);
  EXPECT_EQ(highlights.calls, (std::vector<bool>{false, false}));  // never highlighted
  EXPECT_EQ(TakePosted(), nullptr);
}

TEST_F(DropTargetTest, DragLeaveClearsHighlightAndAcceptance) {
  FakeData data(CF_HDROP, DropFilesBlock({L"C:\\a.jpg"}));
  DWORD effect = 0;
  target->DragEnter(&data, 0, point, &effect);
  EXPECT_EQ(target->DragLeave(), S_OK);
  EXPECT_EQ(highlights.calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(target->DragOver(0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
}

TEST_F(DropTargetTest, NullArgumentsAreRejected) {
  FakeData data(CF_HDROP, DropFilesBlock({L"C:\\a.jpg"}));
  EXPECT_EQ(target->DragEnter(&data, 0, point, nullptr), E_POINTER);
  EXPECT_EQ(target->DragOver(0, point, nullptr), E_POINTER);
  EXPECT_EQ(target->Drop(&data, 0, point, nullptr), E_POINTER);
  EXPECT_TRUE(highlights.calls.empty());  // E_POINTER comes before any callback

  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->DragEnter(nullptr, 0, point, &effect), S_OK);  // no data object: refused
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  // A refused drop still returns S_OK; the refusal is told through the effect.
  EXPECT_EQ(target->Drop(nullptr, 0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(TakePosted(), nullptr);
}

TEST_F(DropTargetTest, DropWithoutUsableNamesPostsNothing) {
  struct Case {
    const char* what;
    std::string block;
    bool failGetData;
  };
  // In the second case FakeData still agrees to QueryGetData, because failGetData affects GetData
  // only. Drop must therefore handle a failure after the format was accepted.
  const Case cases[] = {
      {"zero-length first name ends the list at once", DropFilesBlock({L""}), false},
      {"GetData fails after QueryGetData agreed", DropFilesBlock({L"C:\\a.jpg"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeData data(CF_HDROP, c.block);
    data.failGetData = c.failGetData;
    DWORD effect = DROPEFFECT_COPY;
    // No DragEnter came before, so Drop has to judge the data object itself.
    EXPECT_EQ(target->Drop(&data, 0, point, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(TakePosted(), nullptr);
  }
}

TEST_F(DropTargetTest, NamesAfterAZeroLengthNameAreNotRead) {
  // The shell list ends at the first empty name; what follows is not a name.
  FakeData data(CF_HDROP, DropFilesBlock({L"C:\\a.jpg", L"", L"C:\\b.jpg"}));
  DWORD effect = 0;
  EXPECT_EQ(target->Drop(&data, 0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  std::unique_ptr<DroppedPaths> posted = TakePosted();
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(*posted, (DroppedPaths{u"C:\\a.jpg"}));
}

TEST_F(DropTargetTest, DropOnAVanishedWindowPostsNothing) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The highlight callback is null here, so Drop must also work without one.
  TolvexDropTarget* orphan = new TolvexDropTarget(gone, nullptr, nullptr);
  DestroyWindow(gone);
  FakeData data(CF_HDROP, DropFilesBlock({L"C:\\a.jpg"}));
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(orphan->Drop(&data, 0, point, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  // The list was fetched once, so the refusal comes from the failed post and not from the data.
  EXPECT_EQ(data.handedOut, 1);
  EXPECT_EQ(orphan->Release(), 0u);
}

// The flag lives outside the object, so it can still be read after the object is deleted.
struct Tracked {
  bool* deleted;
  ~Tracked() { *deleted = true; }
};

TEST(PostOwnedPayload, AFailedPostFreesThePayload) {
  bool deleted = false;
  HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  DestroyWindow(gone);
  // The helper owns the payload from the call on, even when it returns false; a caller that
  // deleted it too would free it twice.
  EXPECT_FALSE(PostOwnedPayload(gone, WM_APP + 1, new Tracked{&deleted}));
  EXPECT_TRUE(deleted);

  deleted = false;
  // PostMessageW accepts a null window and posts to the calling thread's queue, so the helper has
  // to refuse null itself or the payload would reach no window.
  EXPECT_FALSE(PostOwnedPayload(nullptr, WM_APP + 1, new Tracked{&deleted}));
  EXPECT_TRUE(deleted);
}

}  // namespace
