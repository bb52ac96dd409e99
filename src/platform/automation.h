// The automation seam: late-bound calls by member name on objects of an
// office suite. On Windows the objects are the suite's IDispatch servers
// (platform/win32/automation_com.cpp); on Linux they are objects of our own
// that drive headless LibreOffice (platform/libreoffice/). Tests swap the
// creator for a scripted fake (SetAutomationCreatorForTesting).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class AutomationObject;

// Owns one reference to an automation object and releases it when it goes.
class AutomationRef {
 public:
  AutomationRef() = default;
  explicit AutomationRef(AutomationObject* object) : object_(object) {}
  ~AutomationRef() { Reset(); }
  AutomationRef(AutomationRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  AutomationRef& operator=(AutomationRef&& other) noexcept {
    if (this != &other) {
      Reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  AutomationRef(const AutomationRef&) = delete;
  AutomationRef& operator=(const AutomationRef&) = delete;

  AutomationObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  inline void Reset();

 private:
  AutomationObject* object_ = nullptr;
};

// One automation value of the four kinds the converters use. It owns what it
// holds (the text, or a reference to the object) and clears it when it goes.
class AutomationValue {
 public:
  enum class Kind : std::uint8_t { Empty, Text, Int32, Bool, Object };

  AutomationValue() = default;
  static AutomationValue FromText(std::u16string_view text) {
    AutomationValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::u16string(text);
    return v;
  }
  static AutomationValue FromInt32(std::int32_t number) {
    AutomationValue v;
    v.kind_ = Kind::Int32;
    v.number_ = number;
    return v;
  }
  static AutomationValue FromBool(bool flag) {
    AutomationValue v;
    v.kind_ = Kind::Bool;
    v.flag_ = flag;
    return v;
  }
  // Takes over the reference (null is kept as an object of null).
  static AutomationValue FromObject(AutomationRef object) {
    AutomationValue v;
    v.kind_ = Kind::Object;
    v.object_ = std::move(object);
    return v;
  }

  AutomationValue(AutomationValue&&) = default;
  AutomationValue& operator=(AutomationValue&&) = default;
  AutomationValue(const AutomationValue&) = delete;
  AutomationValue& operator=(const AutomationValue&) = delete;

  Kind kind() const { return kind_; }
  const std::u16string& text() const { return text_; }
  std::int32_t number() const { return number_; }
  bool flag() const { return flag_; }
  AutomationObject* object() const { return object_.get(); }
  // Hands the object reference to the caller and leaves the value empty.
  AutomationRef TakeObject() {
    kind_ = Kind::Empty;
    return std::move(object_);
  }
  void Clear() { *this = AutomationValue(); }

 private:
  Kind kind_ = Kind::Empty;
  std::u16string text_;
  std::int32_t number_ = 0;
  bool flag_ = false;
  AutomationRef object_;
};

// How a member is invoked; the values are the IDispatch invoke flags.
enum class InvokeKind : std::uint16_t {
  PropertyGet = 2,
  PropertyPut = 4,
  MethodOrGet = 3,  // a method call that also accepts a property
};

// An argument given by name, after those given in order: Word's and
// PowerPoint's exports take their options so. The value stays the caller's.
struct NamedArgument {
  std::u16string_view name;
  AutomationValue* value;
};

// An object of the automation server. The reference a creator or a call hands
// out belongs to the receiver, who gives it back with Release (AutomationRef
// does). Virtual only so that tests can put a scripted fake in its place.
class AutomationObject {
 public:
  // Looks `member` up by name and invokes it with `args` in source order (the
  // first parameter first). `result`, when given, is empty on entry and
  // receives what the member returned. True only for a success code; a member
  // the object does not know fails.
  virtual bool Invoke(std::u16string_view member, InvokeKind kind,
                      std::span<AutomationValue* const> args, AutomationValue* result) = 0;
  // Calls method `member` with `args` in source order and then `named` by
  // name, as Invoke does. An object that takes no argument by name (an older
  // suite that does not know one of the names) fails when `named` is not
  // empty.
  virtual bool InvokeWithNames(std::u16string_view member, std::span<AutomationValue* const> args,
                               std::span<const NamedArgument> named, AutomationValue* result) {
    return named.empty() && Invoke(member, InvokeKind::MethodOrGet, args, result);
  }
  virtual void Release() = 0;
  // True for an application whose creation joined an instance that was
  // already running (PowerPoint runs once per user): the user's, never ours
  // to quit. Only the application object a creator hands out can say so.
  virtual bool JoinedRunningInstance() const { return false; }

 protected:
  ~AutomationObject() = default;
};

inline void AutomationRef::Reset() {
  if (object_) std::exchange(object_, nullptr)->Release();
}

enum class CreateStatus {
  Created,
  NotRegistered,  // no server answers to the programmatic name
  CannotStart,    // registered, but it did not start or gave no object
};

// Ends whatever the backend keeps running from one conversion to the next of a
// batch (on Linux the one LibreOffice that served it; nothing on Windows,
// where every file starts and quits its own application). Called by the batch
// when it ends, on its thread; harmless when nothing runs.
void EndKeptApplications();

// The backend's own creator (one per platform).
CreateStatus CreateNativeAutomationObject(std::u16string_view progId, AutomationRef& object);

using AutomationCreator = std::function<CreateStatus(std::u16string_view progId, AutomationRef& object)>;

namespace automation_detail {
inline AutomationCreator g_testCreator;
}

// Replaces the creator of every later CreateAutomationObject; an empty
// function restores the backend's. Tests only, on the converting thread.
inline void SetAutomationCreatorForTesting(AutomationCreator creator) {
  automation_detail::g_testCreator = std::move(creator);
}

// Starts the server registered under `progId` (for example
// "Word.Application"). `object` is set only when the result is Created, and
// then it holds a non-null object.
inline CreateStatus CreateAutomationObject(std::u16string_view progId, AutomationRef& object) {
  AutomationRef created;
  CreateStatus status = automation_detail::g_testCreator
                            ? automation_detail::g_testCreator(progId, created)
                            : CreateNativeAutomationObject(progId, created);
  if (status == CreateStatus::Created && !created) status = CreateStatus::CannotStart;
  if (status == CreateStatus::Created) object = std::move(created);
  return status;
}

// Gets property `name` of `object`; true only when the get succeeded and gave
// a non-null object, which `out` then owns.
inline bool DispatchGetObject(AutomationObject* object, std::u16string_view name, AutomationRef& out) {
  AutomationValue result;
  if (!object->Invoke(name, InvokeKind::PropertyGet, {}, &result)) return false;
  if (result.kind() != AutomationValue::Kind::Object || !result.object()) return false;
  out = result.TakeObject();
  return true;
}

// Gets property `name` of `object` as a number; true only when the get
// succeeded and gave a 32-bit integer, which `out` then holds.
inline bool DispatchGetInt32(AutomationObject* object, std::u16string_view name, std::int32_t& out) {
  AutomationValue result;
  if (!object->Invoke(name, InvokeKind::PropertyGet, {}, &result)) return false;
  if (result.kind() != AutomationValue::Kind::Int32) return false;
  out = result.number();
  return true;
}

// Puts property `name` of `object` to `value` (which stays the caller's).
inline bool DispatchPutProperty(AutomationObject* object, std::u16string_view name, AutomationValue& value) {
  AutomationValue* args[] = {&value};
  return object->Invoke(name, InvokeKind::PropertyPut, args, nullptr);
}

// Calls member `name` with `args` in source order (they stay the caller's).
// With `out` the call succeeds only when it gave a non-null object, which
// `out` then owns; without it any returned value is cleared.
inline bool DispatchCall(AutomationObject* object, std::u16string_view name,
                         std::span<AutomationValue* const> args, AutomationRef* out = nullptr) {
  AutomationValue result;
  if (!object->Invoke(name, InvokeKind::MethodOrGet, args, &result)) return false;
  if (!out) return true;
  if (result.kind() != AutomationValue::Kind::Object || !result.object()) return false;
  *out = result.TakeObject();
  return true;
}

// DispatchCall with `named` after `args`; any returned value is cleared.
inline bool DispatchCallWithNames(AutomationObject* object, std::u16string_view name,
                                  std::span<AutomationValue* const> args, std::span<const NamedArgument> named) {
  AutomationValue result;
  return object->InvokeWithNames(name, args, named, &result);
}

}  // namespace platform
