// A stand-in office suite: an out-of-process automation server that answers
// as Word.Application, Excel.Application or PowerPoint.Application when a test registers it
// under those names in its own Wine prefix (or on a Windows test machine).
// It writes one line per call it receives into a log file, and misbehaves the
// way real installations do, chosen on its command line:
//   stand_in_office.exe --clsid {...} --log FILE --mode MODE [--busy-ms N]
// MODE normal         opens anything, "exports" by writing a small file
//      hang-open      Open never returns (a dialog nobody sees)
//      user-document  the collection already holds one document of the user
//      shared         one process serves every creation (PowerPoint's way):
//                     a second creation joins the instance of the first
//      busy           rejects IDispatch calls (as Office does while busy) for N ms from
//                     the first one, then serves as normal (N=0: for ever)
//      no-names       knows no argument by name (an older Office), else normal
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/com_implementation.h"

namespace {

enum class Mode { Normal, HangOpen, UserDocument, Busy, Shared, NoNames };

// How long Open hangs, and how long a server with no object waits for a
// client before it ends by itself (so that no stand-in outlives its test).
constexpr DWORD kHangMs = 120 * 1000;
constexpr DWORD kIdleMs = 10 * 1000;

struct Server {
  Mode mode = Mode::Normal;
  std::wstring log;
  DWORD busyMs = 0;
  DWORD firstCall = 0;
  long liveObjects = 0;
  DWORD idleSince = 0;
  int openDocuments = 0;
};
Server g_server;

std::string Utf8(const wchar_t* s, int n) {
  int size = WideCharToMultiByte(CP_UTF8, 0, s, n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s, n, out.data(), size, nullptr, nullptr);
  return out;
}

void LogLine(const std::string& line) {
  FILE* f = _wfopen(g_server.log.c_str(), L"ab");
  if (!f) return;
  std::fputs(line.c_str(), f);
  std::fputs("\n", f);
  std::fclose(f);
}

void ObjectGone() {
  if (--g_server.liveObjects == 0) PostQuitMessage(0);
  g_server.idleSince = GetTickCount();
}

enum class Kind { Application, Collection, Document };

// The members each kind answers to; anything else is an unknown name.
struct Member {
  Kind kind;
  const wchar_t* name;
  DISPID id;
};
const Member kMembers[] = {
    {Kind::Application, L"Visible", 1},       {Kind::Application, L"DisplayAlerts", 2},
    {Kind::Application, L"Documents", 3},     {Kind::Application, L"Presentations", 4},
    {Kind::Application, L"Quit", 5},          {Kind::Collection, L"Count", 10},
    {Kind::Collection, L"Open", 11},          {Kind::Document, L"ExportAsFixedFormat", 20},
    {Kind::Document, L"SaveAs2", 21},         {Kind::Document, L"SaveAs", 22},
    {Kind::Document, L"Close", 23},
    {Kind::Application, L"Workbooks", 6},     {Kind::Application, L"AskToUpdateLinks", 7},
    {Kind::Application, L"EnableEvents", 8},  {Kind::Application, L"AutomationSecurity", 9},
};

// The arguments the exports take by name.
struct NamedParameter {
  const wchar_t* name;
  DISPID id;
};
const NamedParameter kNamedParameters[] = {{L"CreateBookmarks", 100}, {L"DocStructureTags", 101}};

const wchar_t* NamedParameterName(DISPID id) {
  for (const NamedParameter& p : kNamedParameters) {
    if (p.id == id) return p.name;
  }
  return L"?";
}

// "Name|flags|S:text;B:-1;I:17;CreateBookmarks=I:1" with the arguments in
// source order, those given by name after them.
std::string Describe(const wchar_t* name, WORD flags, const DISPPARAMS* params) {
  std::string line = Utf8(name, static_cast<int>(lstrlenW(name)));
  line.append("|").append(std::to_string(flags)).append("|");
  // A put's value is named only as the property's new value.
  const UINT named = params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT ? 0 : params->cNamedArgs;
  for (UINT k = params->cArgs; k-- > 0;) {
    // Positional ones last argument first behind the named ones, then those in order.
    const UINT i = k >= named ? k : named - 1 - k;
    if (i < named) {
      const wchar_t* parameter = NamedParameterName(params->rgdispidNamedArgs[i]);
      line.append(Utf8(parameter, static_cast<int>(lstrlenW(parameter)))).append("=");
    }
    const VARIANT& v = params->rgvarg[i];
    if (v.vt == VT_BSTR) {
      line.append("S:").append(Utf8(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal))));
    } else if (v.vt == VT_BOOL) {
      line.append("B:").append(std::to_string(v.boolVal));
    } else if (v.vt == VT_I4) {
      line.append("I:").append(std::to_string(v.lVal));
    } else {
      line.append("T:").append(std::to_string(v.vt));
    }
    if (k != 0) line.append(";");
  }
  return line;
}

class StandIn final : public platform::ComImplementation<IDispatch, IID_IDispatch> {
 public:
  explicit StandIn(Kind kind) : kind_(kind) { ++g_server.liveObjects; }
  ~StandIn() override { ObjectGone(); }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // The member, then the names of its arguments given by name (the exports'
    // options), which an older Office does not know.
    ids[0] = DISPID_UNKNOWN;
    for (const Member& m : kMembers) {
      if (m.kind == kind_ && lstrcmpW(names[0], m.name) == 0) ids[0] = m.id;
    }
    HRESULT known = ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    for (UINT i = 1; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (const NamedParameter& p : kNamedParameters) {
        if (g_server.mode != Mode::NoNames && (ids[0] == 20) && lstrcmpW(names[i], p.name) == 0) ids[i] = p.id;
      }
      if (ids[i] == DISPID_UNKNOWN) known = DISP_E_UNKNOWNNAME;
    }
    if (known != S_OK) LogLine("unknown name");
    return known;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    const wchar_t* name = L"?";
    for (const Member& m : kMembers) {
      if (m.kind == kind_ && m.id == id) name = m.name;
    }
    LogLine(Describe(name, flags, params));
    switch (id) {
      case 3:
      case 4:
      case 6:
        return Give(result, new StandIn(Kind::Collection));
      case 5:
        PostQuitMessage(0);
        return S_OK;
      case 10:
        if (!result) return E_INVALIDARG;
        result->vt = VT_I4;
        result->lVal = g_server.openDocuments;
        return S_OK;
      case 11:
        if (g_server.mode == Mode::HangOpen) {
          // Far beyond any limit a test sets. Should the limit fail to end
          // this process, the line below tells the test so.
          Sleep(kHangMs);
          LogLine("open gave up");
          return E_FAIL;
        }
        ++g_server.openDocuments;
        return Give(result, new StandIn(Kind::Document));
      case 20:
      case 21:
      case 22:
        return Export(params);
      case 23:
        --g_server.openDocuments;
        return S_OK;
      default:
        return S_OK;
    }
  }

 private:
  static HRESULT Give(VARIANT* result, IDispatch* object) {
    if (!result) {
      object->Release();
      return E_INVALIDARG;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
    return S_OK;
  }

  // Writes a placeholder at the destination: the first text argument (Excel's
  // export has its type before it).
  static HRESULT Export(const DISPPARAMS* params) {
    const VARIANT* path = nullptr;
    for (UINT i = params->cArgs; i-- > 0 && !path;) {
      if (params->rgvarg[i].vt == VT_BSTR) path = &params->rgvarg[i];
    }
    if (!path) return DISP_E_TYPEMISMATCH;
    FILE* f = _wfopen(path->bstrVal, L"wb");
    if (!f) return E_FAIL;
    std::fputs("%PDF-1.4\n% stand-in\n", f);
    std::fclose(f);
    return S_OK;
  }

  Kind kind_;
};

class Factory final : public platform::ComImplementation<IClassFactory, IID_IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    LogLine("create");
    auto* application = new StandIn(Kind::Application);
    HRESULT hr = application->QueryInterface(riid, out);
    application->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Rejects calls on the automation objects while "busy"; the calls COM makes
// for itself (reference counts, activation) go through, as they do in Office.
class BusyFilter final : public platform::ComImplementation<IMessageFilter, IID_IMessageFilter> {
 public:
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO info) override {
    if (!info || info->iid != IID_IDispatch) return SERVERCALL_ISHANDLED;
    DWORD now = GetTickCount();
    if (g_server.firstCall == 0) g_server.firstCall = now ? now : 1;
    if (g_server.busyMs == 0 || now - g_server.firstCall < g_server.busyMs) {
      LogLine("rejected");
      return SERVERCALL_REJECTED;
    }
    return SERVERCALL_ISHANDLED;
  }
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return static_cast<DWORD>(-1); }
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  CLSID clsid{};
  bool haveClsid = false;
  for (int i = 1; i + 1 < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"--clsid") haveClsid = SUCCEEDED(CLSIDFromString(argv[i + 1], &clsid));
    if (a == L"--log") g_server.log = argv[i + 1];
    if (a == L"--busy-ms") g_server.busyMs = static_cast<DWORD>(_wtoi(argv[i + 1]));
    if (a == L"--mode") {
      std::wstring m = argv[i + 1];
      g_server.mode = m == L"hang-open"       ? Mode::HangOpen
                      : m == L"user-document" ? Mode::UserDocument
                      : m == L"busy"          ? Mode::Busy
                      : m == L"shared"        ? Mode::Shared
                      : m == L"no-names"      ? Mode::NoNames
                                              : Mode::Normal;
    }
  }
  LocalFree(argv);
  if (!haveClsid || g_server.log.empty()) return 2;
  if (g_server.mode == Mode::UserDocument) g_server.openDocuments = 1;

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  auto* filter = new BusyFilter();
  if (g_server.mode == Mode::Busy) CoRegisterMessageFilter(filter, nullptr);
  filter->Release();  // COM holds it while registered
  auto* factory = new Factory();
  DWORD cookie = 0;
  // One instance per process, as Word gives every file its own application,
  // unless the stand-in plays PowerPoint's single instance.
  HRESULT registered = CoRegisterClassObject(clsid, factory, CLSCTX_LOCAL_SERVER,
                                             g_server.mode == Mode::Shared ? REGCLS_MULTIPLEUSE : REGCLS_SINGLEUSE,
                                             &cookie);
  factory->Release();
  if (FAILED(registered)) return 3;
  g_server.idleSince = GetTickCount();
  SetTimer(nullptr, 0, 500, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) {
      if (g_server.liveObjects == 0 && GetTickCount() - g_server.idleSince > kIdleMs) PostQuitMessage(0);
      continue;
    }
    DispatchMessageW(&msg);
  }
  CoRevokeClassObject(cookie);
  LogLine("exit");
  // No CoUninitialize: the client may still hold proxies of ours, and waiting
  // for them would keep a quit stand-in alive. The process ends here.
  ExitProcess(0);
}
