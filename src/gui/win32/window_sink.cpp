#include "app/conversion_sink.h"
#include "app/window_layout.h"
#include "gui/win32/drop_target.h"
#include "gui/win32/main_window.h"
#include "gui/win32/window_worker.h"

namespace {

void Post(UINT message, std::u16string text) {
  // The window frees a delivered text; a failed post has freed it already.
  PostOwnedPayload(g_mainWnd, message, new std::u16string(std::move(text)));
}

}  // namespace

const ConversionSink& PostingSink() {
  static const ConversionSink sink{
      [](std::u16string text) { Post(WM_APP_STATUS, std::move(text)); },
      [](std::u16string text) { Post(WM_APP_JOB_DONE, std::move(text)); },
  };
  return sink;
}
