// The batch worker's thread on Windows: a single-threaded COM apartment for
// office automation, and GDI+ for the image converter.
#include "platform/worker_env.h"

#include <windows.h>
#include <objbase.h>

#include "platform/imaging.h"

namespace platform {

WorkerThreadEnvironment::WorkerThreadEnvironment() {
  // S_FALSE (already initialised on this thread) still needs its matching uninit.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comStarted_ = SUCCEEDED(hr);
  imagingStarted_ = ImagingStartup();
}

WorkerThreadEnvironment::~WorkerThreadEnvironment() {
  if (imagingStarted_) ImagingShutdown();
  if (comStarted_) CoUninitialize();
}

}  // namespace platform
