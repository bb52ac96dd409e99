// What the imaging component's callers share: an owner of one COM interface
// pointer, and COM for the calling thread for as long as it is needed.
#pragma once

#include <objbase.h>

namespace platform {

template <typename T>
struct ComHolder {
  T* p = nullptr;
  ComHolder() = default;
  ComHolder(const ComHolder&) = delete;
  ComHolder& operator=(const ComHolder&) = delete;
  ~ComHolder() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// The image pool's threads have no apartment of their own; a thread that has
// one keeps it.
struct ComForThisThread {
  bool started;
  ComForThisThread() : started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComForThisThread() {
    if (started) CoUninitialize();
  }
};

}  // namespace platform
