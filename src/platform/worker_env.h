// What a batch worker thread needs of the platform for its lifetime: on
// Windows a single-threaded COM apartment (office automation) and the imaging
// backend (GDI+); on Linux nothing. Construct on the worker thread itself;
// the destructor stops both in reverse order.
#pragma once

namespace platform {

class WorkerThreadEnvironment {
 public:
  WorkerThreadEnvironment();
  ~WorkerThreadEnvironment();
  WorkerThreadEnvironment(const WorkerThreadEnvironment&) = delete;
  WorkerThreadEnvironment& operator=(const WorkerThreadEnvironment&) = delete;

 private:
  bool comStarted_ = false;
  bool imagingStarted_ = false;
};

}  // namespace platform
