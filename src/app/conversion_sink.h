// How a batch worker talks to its front end: two calls, each handing over a
// text that the front end then owns. The Win32 window posts it as a heap
// payload, the Qt window queues it to its thread, the command line prints it.
#pragma once

#include <functional>
#include <string>

struct ConversionSink {
  // A new status-line text ("正在转换 (1/3)：a.jpg", "正在合并PDF...").
  std::function<void(std::u16string text)> status;
  // Once per batch, last: caption, one line feed, body of the result box.
  std::function<void(std::u16string text)> jobDone;
};
