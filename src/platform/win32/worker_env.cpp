// The batch worker's thread on Windows: a single-threaded COM apartment for
// office automation (with the filter that retries calls Office rejects while
// busy), and GDI+ for the image converter.
#include "platform/worker_env.h"

#include <windows.h>
#include <objbase.h>

#include "platform/imaging.h"
#include "platform/win32/busy_retry_filter.h"

namespace platform {

WorkerThreadEnvironment::WorkerThreadEnvironment() {
  // S_FALSE (already initialised on this thread) still needs its matching uninit.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comStarted_ = SUCCEEDED(hr);
  if (comStarted_) InstallBusyRetryFilter();
  imagingStarted_ = ImagingStartup();
}

WorkerThreadEnvironment::~WorkerThreadEnvironment() {
  if (imagingStarted_) ImagingShutdown();
  if (comStarted_) {
    RemoveBusyRetryFilter();
    CoUninitialize();
  }
}

}  // namespace platform
