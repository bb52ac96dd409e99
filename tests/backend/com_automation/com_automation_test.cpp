/*
 * Checks how the platform's automation calls reach an IDispatch and how its answers come back,
 * using an in-process object that records what each Invoke received. The fixture owns the log and
 * the count of living objects, and every TestDispatch, children included, reports to both; a test
 * makes a call, reads the log, and TearDown then expects the count to be zero. Two further tests
 * leave the fixture aside and try to create objects by registered name. main enters a COM
 * apartment before any test runs.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/office_to_pdf.h"
#include "platform/automation.h"
#include "platform/win32/automation_com.h"
#include "platform/win32/com_implementation.h"

namespace {

using platform::AutomationRef;
using platform::AutomationValue;

// What one Invoke received, copied out of its DISPPARAMS.
struct SeenArg {
  VARTYPE vt = VT_EMPTY;
  std::u16string text;  // VT_BSTR, with its SysStringLen
  LONG number = 0;      // VT_I4
  VARIANT_BOOL flag = 0;
};

// Everything is copied because the argument array and its strings belong to the caller and need
// not outlive the call.
struct SeenInvoke {
  std::wstring member;
  WORD flags = 0;
  LCID lcid = 0;
  bool nullIid = false;
  bool argArrayNull = false;
  std::vector<SeenArg> args;  // in the order of rgvarg
  std::vector<DISPID> named;
  bool hasResultSlot = false;
  bool resultEmptyOnEntry = false;
  bool excepInfoNull = false;
  bool argErrNull = false;
};

// An in-process IDispatch with a few members: "Echo" returns nothing,
// "Child" a new object, "NullChild" a null object, "Number" a VT_I4,
// "Text" a BSTR, "Fails" a failure code; any other name is unknown.
class TestDispatch final : public platform::ComImplementation<IDispatch, IID_IDispatch> {
 public:
  // Both pointers are borrowed and must outlive the object, since the destructor still writes to
  // the count.
  explicit TestDispatch(std::vector<SeenInvoke>* log, int* alive) : log_(log), alive_(alive) { ++*alive_; }
  ~TestDispatch() override { --*alive_; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Answers one name at a time; a request for several is noted as "<count>" and refused. An id is
  // 100 plus the position in the list, so Echo is 100 and Fails 105. The same list in Invoke and
  // its case numbers must keep this order.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    lookups.push_back(count == 1 ? std::wstring(names[0]) : L"<count>");
    static const wchar_t* const kMembers[] = {L"Echo", L"Child", L"NullChild", L"Number", L"Text", L"Fails"};
    for (DISPID i = 0; i < 6; ++i) {
      if (count == 1 && std::wstring(names[0]) == kMembers[i]) {
        ids[0] = 100 + i;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override {
    static const wchar_t* const kMembers[] = {L"Echo", L"Child", L"NullChild", L"Number", L"Text", L"Fails"};
    SeenInvoke seen;
    seen.member = (id >= 100 && id < 106) ? kMembers[id - 100] : L"?";
    seen.flags = flags;
    seen.lcid = lcid;
    seen.nullIid = riid == IID_NULL;
    seen.argArrayNull = params->rgvarg == nullptr;
    for (UINT i = 0; i < params->cArgs; ++i) {
      const VARIANT& v = params->rgvarg[i];
      SeenArg a;
      a.vt = v.vt;
      // The length comes from the BSTR itself, not from a search for a NUL, so embedded NULs
      // survive.
      if (v.vt == VT_BSTR) a.text.assign(reinterpret_cast<const char16_t*>(v.bstrVal), SysStringLen(v.bstrVal));
      if (v.vt == VT_I4) a.number = v.lVal;
      if (v.vt == VT_BOOL) a.flag = v.boolVal;
      seen.args.push_back(a);
    }
    for (UINT i = 0; i < params->cNamedArgs; ++i) seen.named.push_back(params->rgdispidNamedArgs[i]);
    seen.hasResultSlot = result != nullptr;
    seen.resultEmptyOnEntry = result && result->vt == VT_EMPTY;
    seen.excepInfoNull = excep == nullptr;
    seen.argErrNull = argErr == nullptr;
    // Logged before the answer is chosen, so failing calls are recorded too.
    log_->push_back(seen);

    // The cases that return a value write straight to result and need a slot to be there. A
    // property put brings none, so the tests aim it only at Echo and Fails.
    switch (id) {
      case 101:
        result->vt = VT_DISPATCH;
        // The reference goes to the caller, who must release it; the count of living objects shows
        // whether that happened.
        result->pdispVal = new TestDispatch(log_, alive_);
        return S_OK;
      case 102:
        // The right type but no object: a caller that looks only at vt would take this for a
        // success.
        result->vt = VT_DISPATCH;
        result->pdispVal = nullptr;
        return S_OK;
      case 103:
        result->vt = VT_I4;
        result->lVal = 7;
        return S_OK;
      case 104:
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(L"结果");
        return S_OK;
      case 105:
        return DISP_E_EXCEPTION;
      // Echo, 100, ends here and leaves the result VT_EMPTY.
      default:
        return S_OK;
    }
  }

  // Names asked for, in order, including those that were refused; tests read it through raw.
  std::vector<std::wstring> lookups;

 private:
  std::vector<SeenInvoke>* log_;
  int* alive_;
};

class ComDispatch : public ::testing::Test {
 protected:
  // The order of these members matters: raw's constructor takes the addresses of log and alive and
  // raises the count, so both must be initialised before it.
  std::vector<SeenInvoke> log;
  int alive = 0;
  TestDispatch* raw = new TestDispatch(&log, &alive);
  // The wrapper takes over the reference from new, so raw may be used only while object holds it.
  AutomationRef object = platform::WrapDispatch(raw);

  void TearDown() override {
    // Released here rather than by the fixture's destructor, so that the count can still be
    // checked.
    object.Reset();
    EXPECT_EQ(alive, 0) << "an IDispatch was not released";
  }
};

TEST_F(ComDispatch, CallPassesArgumentsLastFirstWithExactStrings) {
  // Six units: C, the colon, the backslash, two Chinese characters and the NUL; the x is cut off.
  // Measured up to the NUL, the length would be 5.
  AutomationValue path = AutomationValue::FromText(std::u16string(u"C:\\报告\0x", 6));
  AutomationValue format = AutomationValue::FromInt32(17);
  AutomationValue flag = AutomationValue::FromBool(true);
  AutomationValue off = AutomationValue::FromBool(false);
  AutomationValue* args[] = {&path, &format, &flag, &off};
  ASSERT_TRUE(platform::DispatchCall(object.get(), u"Echo", args));
  ASSERT_EQ(log.size(), 1u);
  const SeenInvoke& s = log[0];
  EXPECT_EQ(raw->lookups, std::vector<std::wstring>{L"Echo"});
  // Both flags together, because a late-bound caller cannot tell a method from a property that
  // returns a value.
  EXPECT_EQ(s.flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_EQ(s.lcid, static_cast<LCID>(0x400));
  EXPECT_TRUE(s.nullIid);
  ASSERT_EQ(s.args.size(), 4u);
  // IDispatch takes arguments in reverse, so path, format, flag, off arrive as off, flag, format,
  // path.
  EXPECT_EQ(s.args[0].vt, VT_BOOL);
  EXPECT_EQ(s.args[0].flag, VARIANT_FALSE);
  EXPECT_EQ(s.args[1].vt, VT_BOOL);
  EXPECT_EQ(s.args[1].flag, VARIANT_TRUE);
  EXPECT_EQ(s.args[2].vt, VT_I4);
  EXPECT_EQ(s.args[2].number, 17);
  EXPECT_EQ(s.args[3].vt, VT_BSTR);
  EXPECT_EQ(s.args[3].text, std::u16string(u"C:\\报告\0x", 6));  // the embedded NUL kept: exact length
  EXPECT_TRUE(s.named.empty());
  EXPECT_TRUE(s.hasResultSlot);
  // The slot is there and empty even though this caller asked for no result.
  EXPECT_TRUE(s.resultEmptyOnEntry);
  EXPECT_TRUE(s.excepInfoNull);
  EXPECT_TRUE(s.argErrNull);
  // The caller's values are untouched by the call.
  EXPECT_EQ(path.text(), std::u16string(u"C:\\报告\0x", 6));
}

TEST_F(ComDispatch, CallWithoutArgumentsPassesNoArray) {
  ASSERT_TRUE(platform::DispatchCall(object.get(), u"Echo", {}));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].argArrayNull);
  EXPECT_TRUE(log[0].args.empty());
}

TEST_F(ComDispatch, PutNamesItsValueAsThePropertyValue) {
  AutomationValue visible = AutomationValue::FromBool(false);
  ASSERT_TRUE(platform::DispatchPutProperty(object.get(), u"Echo", visible));
  ASSERT_EQ(log.size(), 1u);
  const SeenInvoke& s = log[0];
  EXPECT_EQ(s.flags, DISPATCH_PROPERTYPUT);
  ASSERT_EQ(s.args.size(), 1u);
  EXPECT_EQ(s.args[0].vt, VT_BOOL);
  EXPECT_EQ(s.args[0].flag, VARIANT_FALSE);
  // Automation requires the new value of a property put to be named DISPID_PROPERTYPUT, even when
  // it is the only argument.
  EXPECT_EQ(s.named, std::vector<DISPID>{DISPID_PROPERTYPUT});
  EXPECT_FALSE(s.hasResultSlot);
}

TEST_F(ComDispatch, ObjectResultsBelongToTheCaller) {
  AutomationRef child;
  ASSERT_TRUE(platform::DispatchGetObject(object.get(), u"Child", child));
  EXPECT_EQ(log.back().flags, DISPATCH_PROPERTYGET);
  EXPECT_TRUE(log.back().args.empty());
  EXPECT_TRUE(log.back().resultEmptyOnEntry);
  // The fixture's object is one and the child two; the grandchild makes three, and resetting both
  // brings the count back to one.
  EXPECT_EQ(alive, 2);
  ASSERT_TRUE(platform::DispatchCall(child.get(), u"Echo", {}));  // the child answers
  AutomationRef grandChild;
  ASSERT_TRUE(platform::DispatchCall(child.get(), u"Child", {}, &grandChild));
  EXPECT_EQ(alive, 3);
  grandChild.Reset();
  child.Reset();
  EXPECT_EQ(alive, 1);
  // A call that returns an object nobody asked for does not leak it.
  ASSERT_TRUE(platform::DispatchCall(object.get(), u"Child", {}));
  // The unwanted child was created and released within the call: the count went to 2 and back.
  EXPECT_EQ(alive, 1);
}

// Walks through the stages at which a call can fail: the name lookup, the Invoke itself, and a
// result that is not an object although one was asked for.
TEST_F(ComDispatch, FailuresReturnFalse) {
  AutomationRef out;
  EXPECT_FALSE(platform::DispatchCall(object.get(), u"NoSuchMember", {}));
  EXPECT_TRUE(log.empty()) << "a failed lookup must not invoke";
  EXPECT_FALSE(platform::DispatchCall(object.get(), u"Fails", {}));
  AutomationValue v = AutomationValue::FromInt32(1);
  EXPECT_FALSE(platform::DispatchPutProperty(object.get(), u"Fails", v));
  // Null object, number and text all arrive with S_OK, so only a check of the result's type and
  // pointer can turn them into failures. out must stay empty throughout.
  EXPECT_FALSE(platform::DispatchGetObject(object.get(), u"NullChild", out));
  EXPECT_FALSE(platform::DispatchGetObject(object.get(), u"Number", out));
  EXPECT_FALSE(platform::DispatchGetObject(object.get(), u"Text", out));
  EXPECT_FALSE(platform::DispatchCall(object.get(), u"Number", {}, &out));
  EXPECT_FALSE(platform::DispatchGetObject(object.get(), u"Fails", out));
  EXPECT_FALSE(out);
  // Results that are not wanted are fine for a plain call.
  EXPECT_TRUE(platform::DispatchCall(object.get(), u"Text", {}));
}

// Holds only where neither Word nor PowerPoint is registered, so it fails on a machine with
// Office.
TEST(ComCreate, WithoutOfficeTheConvertersSayItIsNotInstalled) {
  std::u16string error;
  EXPECT_FALSE(ConvertWordToPdf(u"C:\\a.docx", u"C:\\a.pdf", error));
  EXPECT_EQ(error, u"未安装 Word");
  EXPECT_FALSE(ConvertPowerPointToPdf(u"C:\\a.pptx", u"C:\\a.pdf", error));
  EXPECT_EQ(error, u"未安装 PowerPoint");
}

// A programmatic name registered (in the test prefix) with a class that has no
// server: the name resolves, the start fails.
TEST(ComCreate, RegisteredWithoutServerCannotStart) {
  const wchar_t* key = L"Tolvex.TestNoServer";
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Tolvex.TestNoServer\\CLSID", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const wchar_t clsid[] = L"{6B1F3C2A-5D4E-4F7A-9B0C-1D2E3F4A5B6C}";
  // A null value name sets the key's default value, where COM looks for the class id. sizeof
  // counts the closing NUL, as REG_SZ data should.
  RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), sizeof clsid);
  RegCloseKey(h);
  const wchar_t* classKey = L"CLSID\\{6B1F3C2A-5D4E-4F7A-9B0C-1D2E3F4A5B6C}";
  // The class key is left empty: with no server entry under it, the id is known but nothing can be
  // started.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, classKey, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h);

  AutomationRef object;
  platform::CreateStatus status = platform::CreateAutomationObject(u"Tolvex.TestNoServer", object);
  platform::CreateStatus unknown = platform::CreateAutomationObject(u"Tolvex.NoSuchName", object);
  // Both statuses are already held, so the keys can go before the checks. RegDeleteTreeW removes
  // subkeys too, which takes the CLSID key along with the name.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey);
  EXPECT_EQ(status, platform::CreateStatus::CannotStart);
  EXPECT_EQ(unknown, platform::CreateStatus::NotRegistered);
  EXPECT_FALSE(object);
}

}  // namespace

int main(int argc, char** argv) {
  // The converters run in a single-threaded apartment, as the batch worker's.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ::testing::InitGoogleTest(&argc, argv);
  // The result is kept so that COM can be closed before the process returns it; the fixture has
  // released its objects by then.
  int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
