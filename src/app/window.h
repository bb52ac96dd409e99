// The main window's behaviour that no toolkit decides: command routing by
// control identifier, the busy state of a batch, the job-done handling and
// the refusal to close while a batch runs. The shells call these from their
// event handlers on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True from StartConversion until the result box of the batch is dismissed.
extern bool g_busy;
// True while a drag carrying files hovers over the window or the list.
extern bool g_dropHighlight;

// The drop targets' highlight callback: stores `on` and repaints the list.
// `userData` is not used.
void SetDropHighlight(bool on, void* userData);

// The list background as a 0x00BBGGRR colour: kHighlightColour while the
// highlight is on, else kListColour.
std::uint32_t ListBackgroundColour();

// A command from a control (the low word of WM_COMMAND's wParam; the
// notification code plays no part). Unknown identifiers, the check box, the
// label and the name box do nothing. List operations are allowed during a
// batch; only IDC_CONVERT is guarded (by StartConversion).
void RouteCommand(int controlId);

// IDC_CONVERT: refuses while busy; warns about an empty list; otherwise
// builds the job (a copy of the list, the merge flag and at most
// kMergeNameMax characters of the merge name), enters the busy state (button
// disabled, kTextWorking) and starts the worker. When no thread can be
// started the busy state is left again and kTextNoWorkerThread is shown.
void StartConversion();

// The worker's status text. A null payload is ignored.
void OnStatusText(const std::u16string* text);

struct JobDoneText {
  std::u16string caption;
  std::u16string text;
};
// Splits at the first line feed; without one the caption is kCaptionDone and
// the whole payload is the text.
JobDoneText SplitJobDoneText(std::u16string_view payload);

// The worker's last report: with a payload, "就绪" on the status line and the
// result box (information icon; the batch counts as running until it is
// dismissed). With or without one: the worker is finished, the busy state
// cleared and the convert button enabled again.
void OnJobDone(const std::u16string* payload);

// A request to close the window. While busy: shows kTextBusyClosing and
// returns false (the window stays). Otherwise true.
bool HandleCloseRequest();
