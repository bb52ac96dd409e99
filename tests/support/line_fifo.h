// A named pipe into which a program under test (a stand-in script, say)
// writes a line when it reaches the state a test waits for: the test blocks
// on the line itself instead of looking for a file again and again. Linux.
#pragma once

#include <chrono>
#include <string>

class LineFifo {
 public:
  // Makes the pipe at `path` (a fresh name) and holds it open, so that a
  // writer never blocks and no writer's end ends it.
  explicit LineFifo(const std::u16string& path);
  ~LineFifo();
  LineFifo(const LineFifo&) = delete;
  LineFifo& operator=(const LineFifo&) = delete;

  // The next line written, without its line feed; empty when none came
  // within `limit`.
  std::string WaitForLine(std::chrono::milliseconds limit = std::chrono::seconds(60));

 private:
  std::string path_;
  int fd_ = -1;
  std::string pending_;
};
