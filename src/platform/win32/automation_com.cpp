// The automation seam over OLE Automation: late-bound IDispatch calls by
// member name, with VARIANTs of four kinds made and cleared here. Every
// object that comes from an application this backend started shares that
// application's deadline (platform/win32/office_time_limit.h).
#include "platform/win32/automation_com.h"

#include <oleauto.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/office_abort.h"
#include "platform/win32/busy_retry_filter.h"
#include "platform/win32/office_time_limit.h"

namespace platform {
namespace {

// One VARIANT, initialised on construction and cleared by its owner.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  ~Variant() { VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

class ComObject;

// Fills `out` (initialised, empty) from `value`; false for a value that COM
// cannot carry (an object of another backend).
bool ToVariant(const AutomationValue& value, VARIANT& out);

using Deadline = std::shared_ptr<OfficeDeadline>;

AutomationValue FromVariant(VARIANT& v, const Deadline& deadline);

class ComObject final : public AutomationObject {
 public:
  ComObject(IDispatch* dispatch, Deadline deadline) : dispatch_(dispatch), deadline_(std::move(deadline)) {}
  ~ComObject() { dispatch_->Release(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  IDispatch* dispatch() const { return dispatch_; }

  bool Invoke(std::u16string_view member, InvokeKind kind, std::span<AutomationValue* const> args,
              AutomationValue* result) override {
    return Call(member, kind, args, {}, result);
  }

  bool InvokeWithNames(std::u16string_view member, std::span<AutomationValue* const> args,
                       std::span<const NamedArgument> named, AutomationValue* result) override {
    return Call(member, InvokeKind::MethodOrGet, args, named, result);
  }

  void Release() override { delete this; }
  bool JoinedRunningInstance() const override { return joined_; }
  void MarkJoined() { joined_ = true; }

 private:
  // One IDispatch call: the member's and the named arguments' DISPIDs come
  // from one lookup, which fails when the server does not know one of them.
  bool Call(std::u16string_view member, InvokeKind kind, std::span<AutomationValue* const> args,
            std::span<const NamedArgument> named, AutomationValue* result) {
    std::vector<std::wstring> names;
    names.emplace_back(member.begin(), member.end());
    for (const NamedArgument& argument : named) names.emplace_back(argument.name.begin(), argument.name.end());
    std::vector<LPOLESTR> namePointers;
    for (std::wstring& name : names) namePointers.push_back(name.data());
    std::vector<DISPID> ids(names.size(), 0);
    if (FAILED(CallRetryingWhileBusy([&] {
          return dispatch_->GetIDsOfNames(IID_NULL, namePointers.data(), static_cast<UINT>(namePointers.size()),
                                          LOCALE_USER_DEFAULT, ids.data());
        })))
      return false;

    // The values as VARIANTs, each cleared by its owner. Invoke takes the
    // named ones first, in the order of their DISPIDs, then the others last
    // argument first: a second array holds shallow copies in that order.
    const std::size_t count = args.size();
    const std::size_t namedCount = named.size();
    std::vector<Variant> values(count + namedCount);
    for (std::size_t i = 0; i < count; ++i) {
      if (!ToVariant(*args[i], values[i].v)) return false;
    }
    for (std::size_t i = 0; i < namedCount; ++i) {
      if (!ToVariant(*named[i].value, values[count + i].v)) return false;
    }
    std::vector<VARIANT> ordered(count + namedCount);
    for (std::size_t i = 0; i < namedCount; ++i) ordered[i] = values[count + i].v;
    for (std::size_t i = 0; i < count; ++i) ordered[namedCount + i] = values[count - 1 - i].v;

    DISPPARAMS params{};
    params.cArgs = static_cast<UINT>(count + namedCount);
    params.rgvarg = ordered.empty() ? nullptr : ordered.data();
    if (namedCount > 0) {
      params.cNamedArgs = static_cast<UINT>(namedCount);
      params.rgdispidNamedArgs = ids.data() + 1;
    }
    DISPID namedPut = DISPID_PROPERTYPUT;
    WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    if (kind == InvokeKind::PropertyGet) flags = DISPATCH_PROPERTYGET;
    if (kind == InvokeKind::PropertyPut) {
      // A put names its one value as the property's new value.
      flags = DISPATCH_PROPERTYPUT;
      params.cNamedArgs = 1;
      params.rgdispidNamedArgs = &namedPut;
    }
    const DISPID id = ids[0];
    Variant out;
    // A cancel ends the application we started, as its time limit does: the
    // call blocked on it then returns with a failure. Installed before the
    // last look, so that no request falls between the two.
    office_abort_detail::g_hook.store(&OfficeDeadline::EndAllNow);
    if (OfficeAbortRequested()) return false;  // the batch is being cancelled
    HRESULT hr = CallRetryingWhileBusy([&] {
      return dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                               kind == InvokeKind::PropertyPut ? nullptr : &out.v, nullptr, nullptr);
    });
    if (FAILED(hr)) return false;
    if (result) *result = FromVariant(out.v, deadline_);
    return true;
  }

  IDispatch* dispatch_;
  bool joined_ = false;
  // Held until the last object of the application goes; released after the
  // interface (members are destroyed after the destructor's body).
  Deadline deadline_;
};

bool ToVariant(const AutomationValue& value, VARIANT& out) {
  switch (value.kind()) {
    case AutomationValue::Kind::Empty:
      return true;
    case AutomationValue::Kind::Text: {
      const std::u16string& text = value.text();
      BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
      if (!b) return false;
      out.vt = VT_BSTR;
      out.bstrVal = b;
      return true;
    }
    case AutomationValue::Kind::Int32:
      out.vt = VT_I4;
      out.lVal = value.number();
      return true;
    case AutomationValue::Kind::Bool:
      out.vt = VT_BOOL;
      out.boolVal = value.flag() ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case AutomationValue::Kind::Object: {
      auto* com = dynamic_cast<ComObject*>(value.object());
      if (value.object() && !com) return false;
      out.vt = VT_DISPATCH;
      out.pdispVal = com ? com->dispatch() : nullptr;
      if (out.pdispVal) out.pdispVal->AddRef();
      return true;
    }
  }
  return false;
}

// Takes what `v` holds; an object reference moves into the value, anything
// else is copied (and `v`'s owner clears it).
AutomationValue FromVariant(VARIANT& v, const Deadline& deadline) {
  switch (v.vt) {
    case VT_DISPATCH: {
      IDispatch* d = v.pdispVal;
      v.vt = VT_EMPTY;
      v.pdispVal = nullptr;
      return AutomationValue::FromObject(d ? AutomationRef(new ComObject(d, deadline)) : AutomationRef());
    }
    case VT_BSTR:
      return AutomationValue::FromText(
          std::u16string_view(reinterpret_cast<const char16_t*>(v.bstrVal), v.bstrVal ? SysStringLen(v.bstrVal) : 0));
    case VT_I4:
      return AutomationValue::FromInt32(v.lVal);
    case VT_BOOL:
      return AutomationValue::FromBool(v.boolVal != VARIANT_FALSE);
    default:
      return AutomationValue();
  }
}

}  // namespace

AutomationRef WrapDispatch(IDispatch* dispatch) {
  return dispatch ? AutomationRef(new ComObject(dispatch, nullptr)) : AutomationRef();
}

CreateStatus CreateNativeAutomationObject(std::u16string_view progId, AutomationRef& object) {
  std::wstring name(progId.begin(), progId.end());
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(name.c_str(), &clsid))) return CreateStatus::NotRegistered;
  // The suite runs in its own process; ask for IDispatch directly. The
  // server processes before and after tell which one this call started.
  std::vector<DWORD> before = LocalServerProcesses(clsid);
  IDispatch* dispatch = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&dispatch));
  if (FAILED(hr) || !dispatch) {
    if (dispatch) dispatch->Release();
    return CreateStatus::CannotStart;
  }
  std::vector<DWORD> after = LocalServerProcesses(clsid);
  auto* application = new ComObject(dispatch, OfficeDeadline::ForNewProcess(before, after));
  // A server was running and none started: the call joined the user's.
  if (!before.empty() && std::includes(before.begin(), before.end(), after.begin(), after.end()))
    application->MarkJoined();
  object = AutomationRef(application);
  return CreateStatus::Created;
}

}  // namespace platform
