// IUnknown for a COM object of our own that implements one interface:
// reference counted from 1 at creation, deleted when the count reaches 0.
// The derived class implements the interface's own methods.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>

namespace platform {

template <class Interface, const IID& kInterfaceId>
class ComImplementation : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == kInterfaceId) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComImplementation() = default;
  virtual ~ComImplementation() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace platform
