// The converters against a stand-in office suite of ours running as a real
// out-of-process server (stand_in_office.exe), registered as Word.Application,
// Excel.Application and PowerPoint.Application only for the time of one test, in the prefix the
// tests run in.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "base/text.h"
#include "convert/office_to_pdf.h"
#include "platform/office_abort.h"
#include "platform/win32/busy_retry_filter.h"
#include "platform/office_limit.h"
#include "platform/win32/office_time_limit.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using Converter = bool (*)(const std::u16string&, const std::u16string&, std::u16string&);

struct Suite {
  const char* label;
  const wchar_t* progId;
  const wchar_t* clsid;
  Converter convert;
  const char16_t* sourceName;
  const char16_t* failureText;
};

const Suite kWord = {"Word", L"Word.Application", L"{3E0C6D1A-7B2F-4C55-9A61-0D4B8E27F513}", &ConvertWordToPdf,
                     u"报告 一.docx", u"Word 导出PDF失败"};
const Suite kExcel = {"Excel", L"Excel.Application", L"{5B2E8C47-90A1-4F3D-B6E2-7C1D04A9E3F8}", &ConvertExcelToPdf,
                      u"报表 一.xlsx", u"Excel 导出PDF失败"};
const Suite kPowerPoint = {"PowerPoint", L"PowerPoint.Application", L"{9A47E2B0-31C8-4D0E-8F6A-5C2B7D19E604}",
                           &ConvertPowerPointToPdf, u"幻灯片.pptx", u"PowerPoint 导出PDF失败"};

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring StandInPath() { return Wide(BesideTestProgram(u"stand_in_office.exe")); }

void SetDefault(const std::wstring& key, const std::wstring& value) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
}

std::vector<std::string> CallsNamed(const std::vector<std::string>& calls, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  }
  return out;
}

class StandInOffice : public ::testing::Test {
 protected:
  TempDir dir;
  std::u16string log = dir / u"calls.log";

  // Registers the stand-in under the suite's name, started in `mode`.
  void Register(const Suite& suite, const std::wstring& mode, int busyMs = 0) {
    registered_.push_back(suite);
    SetDefault(std::wstring(suite.progId) + L"\\CLSID", suite.clsid);
    SetDefault(std::wstring(L"CLSID\\") + suite.clsid + L"\\LocalServer32",
               L"\"" + StandInPath() + L"\" --clsid " + suite.clsid + L" --log \"" + Wide(log) + L"\" --mode " +
                   mode + L" --busy-ms " + std::to_wstring(busyMs));
  }

  // The calls the servers logged since the last look, one per line. A call
  // is logged before it returns, so whatever the converter made is there
  // when it returns. Read with full sharing: a server may be appending.
  std::vector<std::string> TakeCalls() {
    const std::string all = ReadLog();
    std::vector<std::string> lines = Lines(all.substr(std::min(seen_, all.size())));
    seen_ = all.size();
    return lines;
  }

  // Every call logged so far, TakeCalls' place left alone (for a second
  // thread that watches the server).
  std::vector<std::string> ReadCallsWithoutTaking() const { return Lines(ReadLog()); }

  std::string ReadLog() const {
    std::string all;
    HANDLE h = CreateFileW(Wide(log).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      char buffer[4096];
      DWORD got = 0;
      while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) all.append(buffer, got);
      CloseHandle(h);
    }
    return all;
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static std::string Joined(const std::vector<std::string>& calls) {
    std::string all;
    for (const std::string& c : calls) all.append(c).append("\n");
    return all;
  }

  static bool Saw(const std::vector<std::string>& calls, const std::string& prefix) {
    for (const std::string& c : calls) {
      if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  // The test thread is a single-threaded apartment (main), as the batch
  // worker's, and gets the worker's filter.
  void SetUp() override { ASSERT_TRUE(platform::InstallBusyRetryFilter()); }

  void TearDown() override {
    platform::RemoveBusyRetryFilter();
    for (const Suite& s : registered_) {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, s.progId);
      RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + s.clsid).c_str());
    }
    platform::SetOfficeTimeLimitSeconds(0);
    platform::SetBusyRetryLimitForTesting(0);
  }

 private:
  std::vector<Suite> registered_;
  std::size_t seen_ = 0;
};

// A dialog nobody sees: Open never returns. The limit ends the server this
// conversion started, the file fails with its suite's time-limit text, and
// the next file gets a new instance and converts.
TEST_F(StandInOffice, HungOpenEndsAtTheTimeLimitAndTheNextFileConverts) {
  platform::SetOfficeTimeLimitSeconds(3);
  for (const Suite* suite : {&kWord, &kExcel, &kPowerPoint}) {
    SCOPED_TRACE(suite->label);
    Register(*suite, L"hang-open");
    std::u16string error = u"unchanged";
    EXPECT_FALSE(suite->convert(dir / suite->sourceName, dir / u"hung.pdf", error));
    // "Word 导出PDF失败" becomes "Word 导出PDF超时（3 秒）".
    const std::u16string failed = suite->failureText;
    EXPECT_EQ(error, failed.substr(0, failed.size() - 2) + u"超时（3 秒）");
    std::vector<std::string> calls = TakeCalls();
    EXPECT_TRUE(Saw(calls, "Open|")) << "the server never got as far as Open";
    EXPECT_FALSE(Saw(calls, "open gave up")) << "the limit did not end the server";

    Register(*suite, L"normal");
    error.clear();
    EXPECT_TRUE(suite->convert(dir / suite->sourceName, dir / u"next.pdf", error)) << Utf16ToUtf8(error);
    EXPECT_EQ(ReadFileBytes(dir / u"next.pdf").rfind("%PDF-", 0), 0u);
    calls = TakeCalls();
    EXPECT_TRUE(Saw(calls, "Quit|")) << Joined(calls);
    DeleteFileW(Wide(dir / u"next.pdf").c_str());
  }
}

// A cancel while Open hangs takes the time limit's road at once: the server
// this conversion started is ended, the file fails with its suite's text,
// and the next batch converts with a new instance.
TEST_F(StandInOffice, ACancelDuringAHungOpenEndsTheServerAtOnce) {
  platform::SetOfficeTimeLimitSeconds(120);
  Register(kWord, L"hang-open");
  std::atomic<bool> converting{true};
  std::thread canceller([&] {
    // Once the server logs Open, the conversion is blocked in it.
    for (int i = 0; i < 3000 && converting.load(); ++i) {
      if (Saw(ReadCallsWithoutTaking(), "Open|")) {
        platform::RequestOfficeAbort();
        return;
      }
      Sleep(10);
    }
  });
  const ULONGLONG started = GetTickCount64();
  std::u16string error;
  EXPECT_FALSE(kWord.convert(dir / kWord.sourceName, dir / u"cancelled.pdf", error));
  converting.store(false);
  canceller.join();
  EXPECT_LT(GetTickCount64() - started, 60000u) << "the cancel did not end the hung server";
  EXPECT_EQ(error, kWord.failureText);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString(kWord.clsid, &clsid), S_OK);
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i, Sleep(10)) ended = platform::LocalServerProcesses(clsid).empty();
  EXPECT_TRUE(ended) << "the server the conversion started still runs";
  EXPECT_FALSE(Saw(TakeCalls(), "open gave up"));

  platform::ClearOfficeAbort();
  Register(kWord, L"normal");
  error.clear();
  EXPECT_TRUE(kWord.convert(dir / kWord.sourceName, dir / u"next.pdf", error)) << Utf16ToUtf8(error);
  DeleteFileW(Wide(dir / u"next.pdf").c_str());
}

// An application that already holds a document of the user's is left as it
// was: our document is closed, the application is not quit. One that holds
// nothing else is quit.
TEST_F(StandInOffice, AnApplicationHoldingTheUsersWorkIsNotQuit) {
  struct Row {
    const wchar_t* mode;
    bool quit;
  };
  for (const Suite* suite : {&kWord, &kExcel, &kPowerPoint}) {
    for (Row row : {Row{L"user-document", false}, Row{L"normal", true}}) {
      SCOPED_TRACE(std::string(suite->label) + (row.quit ? " alone" : " with the user's document"));
      Register(*suite, row.mode);
      std::u16string error;
      EXPECT_TRUE(suite->convert(dir / suite->sourceName, dir / u"out.pdf", error)) << Utf16ToUtf8(error);
      std::vector<std::string> calls = TakeCalls();
      EXPECT_TRUE(Saw(calls, "Count|")) << Joined(calls);
      EXPECT_TRUE(Saw(calls, "Close|")) << Joined(calls);
      EXPECT_EQ(Saw(calls, "Quit|"), row.quit) << Joined(calls);
      DeleteFileW(Wide(dir / u"out.pdf").c_str());
    }
  }
}

// PowerPoint runs once per user: the converter's creation joins the
// instance the user has open, which is never quit, even with no presentation
// in it (the user is looking at it).
TEST_F(StandInOffice, AJoinedInstanceIsNotQuit) {
  Register(kPowerPoint, L"shared");
  CLSID clsid{};
  ASSERT_TRUE(SUCCEEDED(CLSIDFromString(kPowerPoint.clsid, &clsid)));
  IDispatch* users = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                         reinterpret_cast<void**>(&users))));
  std::u16string error;
  EXPECT_TRUE(ConvertPowerPointToPdf(dir / kPowerPoint.sourceName, dir / u"p.pdf", error)) << Utf16ToUtf8(error);
  users->Release();
  std::vector<std::string> calls = TakeCalls();
  EXPECT_EQ(CallsNamed(calls, "create"), (std::vector<std::string>{"create", "create"})) << Joined(calls);
  EXPECT_TRUE(Saw(calls, "Close|")) << Joined(calls);
  EXPECT_FALSE(Saw(calls, "Quit|")) << Joined(calls);
}

// Office rejects calls while it is busy starting. The filter retries them: a
// server busy for a moment converts; one that stays busy past the retry
// budget fails with the suite's text instead of blocking.
TEST_F(StandInOffice, RejectedCallsAreRetriedThenFail) {
  platform::SetBusyRetryLimitForTesting(1500);
  Register(kWord, L"busy", 700);
  std::u16string error;
  EXPECT_TRUE(ConvertWordToPdf(dir / kWord.sourceName, dir / u"late.pdf", error)) << Utf16ToUtf8(error);
  std::vector<std::string> calls = TakeCalls();
  EXPECT_TRUE(Saw(calls, "rejected")) << "the stand-in was never busy\n" << Joined(calls);
  EXPECT_TRUE(Saw(calls, "Visible|")) << "the rejected put was not retried";
  EXPECT_TRUE(Saw(calls, "ExportAsFixedFormat|"));

  Register(kWord, L"busy", 0);  // busy for ever
  error.clear();
  EXPECT_FALSE(ConvertWordToPdf(dir / kWord.sourceName, dir / u"never.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败");
  calls = TakeCalls();
  EXPECT_TRUE(Saw(calls, "rejected")) << Joined(calls);
  EXPECT_FALSE(Saw(calls, "Open|")) << Joined(calls);
}

// Word opens so that no dialog can appear: no conversion prompt, read-only,
// not in the recent files, and a password no real document uses, so a
// protected document fails instead of asking. Quit saves nothing (0).
// PowerPoint opens read-only, without a window. The server sees the
// arguments in source order; flags 3 = method or get.
TEST_F(StandInOffice, OpenAndQuitArgumentsAreTheSilentOnes) {
  Register(kWord, L"normal");
  Register(kPowerPoint, L"normal");
  std::u16string error;
  const std::u16string word = dir / kWord.sourceName;
  ASSERT_TRUE(ConvertWordToPdf(word, dir / u"w.pdf", error)) << Utf16ToUtf8(error);
  std::vector<std::string> calls = TakeCalls();
  std::vector<std::string> open = CallsNamed(calls, "Open|");
  ASSERT_EQ(open.size(), 1u);
  const std::string wordOpen = "Open|3|S:" + Utf16ToUtf8(word) + ";B:0;B:-1;B:0;S:";
  EXPECT_EQ(open[0].rfind(wordOpen, 0), 0u) << open[0];
  EXPECT_GT(open[0].size(), wordOpen.size()) << "the password is empty";
  EXPECT_EQ(CallsNamed(calls, "Quit|"), std::vector<std::string>{"Quit|3|I:0"});

  const std::u16string slides = dir / kPowerPoint.sourceName;
  ASSERT_TRUE(ConvertPowerPointToPdf(slides, dir / u"p.pdf", error)) << Utf16ToUtf8(error);
  calls = TakeCalls();
  EXPECT_EQ(CallsNamed(calls, "Open|"),
            std::vector<std::string>{"Open|3|S:" + Utf16ToUtf8(slides) + ";B:-1;B:0;B:0"});
  EXPECT_EQ(CallsNamed(calls, "Quit|"), std::vector<std::string>{"Quit|3|"});
}

// Excel is made silent before anything opens (no alerts, no link prompt, no
// events, macros disabled whatever the user's settings), opens read-only
// without updating links and with a password no workbook uses, exports the
// whole workbook as PDF (type 0, then the path) and closes without saving.
TEST_F(StandInOffice, ExcelOpensSilentlyAndExportsTheWholeWorkbook) {
  Register(kExcel, L"normal");
  std::u16string error;
  const std::u16string book = dir / kExcel.sourceName;
  const std::u16string pdf = dir / u"表.pdf";
  ASSERT_TRUE(ConvertExcelToPdf(book, pdf, error)) << Utf16ToUtf8(error);
  EXPECT_EQ(ReadFileBytes(pdf).rfind("%PDF-", 0), 0u);
  std::vector<std::string> calls = TakeCalls();
  // flags 4 = property put
  for (const char* put : {"Visible|4|B:0", "DisplayAlerts|4|B:0", "AskToUpdateLinks|4|B:0", "EnableEvents|4|B:0",
                          "AutomationSecurity|4|I:3"}) {
    EXPECT_EQ(CallsNamed(calls, put), std::vector<std::string>{put}) << Joined(calls);
  }
  std::vector<std::string> open = CallsNamed(calls, "Open|");
  ASSERT_EQ(open.size(), 1u) << Joined(calls);
  const std::string bookOpen = "Open|3|S:" + Utf16ToUtf8(book) + ";I:0;B:-1;I:2;S:";
  EXPECT_EQ(open[0].rfind(bookOpen, 0), 0u) << open[0];
  EXPECT_NE(open[0].find(";B:-1", bookOpen.size()), std::string::npos) << "read-only recommendation not ignored";
  EXPECT_EQ(CallsNamed(calls, "ExportAsFixedFormat|"),
            std::vector<std::string>{"ExportAsFixedFormat|3|I:0;S:" + Utf16ToUtf8(pdf)});
  EXPECT_EQ(CallsNamed(calls, "Close|"), std::vector<std::string>{"Close|3|B:0"});
  EXPECT_EQ(CallsNamed(calls, "Quit|"), std::vector<std::string>{"Quit|3|"});
  // Nothing opens before the application is silent.
  const auto firstOpen = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Open|", 0) == 0; });
  const auto security = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("AutomationSecurity|", 0) == 0; });
  EXPECT_LT(security, firstOpen) << Joined(calls);
}

// Word's export is asked for heading bookmarks and structure tags by name,
// PowerPoint's for structure tags; an Office that knows no argument by name
// (its lookup of the names fails) converts through the export without them.
TEST_F(StandInOffice, ExportOptionsGoByNameAndAnOfficeWithoutThemStillConverts) {
  struct Row {
    const wchar_t* mode;
    std::vector<std::string> wordExports;
    std::vector<std::string> slideExports;
  };
  const std::u16string w = dir / u"w.pdf";
  const std::u16string p = dir / u"p.pdf";
  const std::string wordDest = "ExportAsFixedFormat|3|S:" + Utf16ToUtf8(w) + ";I:17";
  const std::string slideDest = "ExportAsFixedFormat|3|S:" + Utf16ToUtf8(p) + ";I:2";
  const Row rows[] = {
      {L"normal", {wordDest + ";CreateBookmarks=I:1;DocStructureTags=B:-1"}, {slideDest + ";DocStructureTags=B:-1"}},
      {L"no-names", {wordDest}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf16ToUtf8(std::u16string(row.mode, row.mode + wcslen(row.mode))));
    Register(kWord, row.mode);
    Register(kPowerPoint, row.mode);
    DeleteFileW(reinterpret_cast<const wchar_t*>(w.c_str()));
    DeleteFileW(reinterpret_cast<const wchar_t*>(p.c_str()));
    std::u16string error;
    ASSERT_TRUE(ConvertWordToPdf(dir / kWord.sourceName, w, error)) << Utf16ToUtf8(error);
    std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(CallsNamed(calls, "ExportAsFixedFormat|"), row.wordExports) << Joined(calls);
    EXPECT_EQ(Saw(calls, "unknown name"), row.wordExports.front() == wordDest) << Joined(calls);
    ASSERT_TRUE(ConvertPowerPointToPdf(dir / kPowerPoint.sourceName, p, error)) << Utf16ToUtf8(error);
    calls = TakeCalls();
    EXPECT_EQ(CallsNamed(calls, "ExportAsFixedFormat|"), row.slideExports) << Joined(calls);
    if (row.slideExports.empty()) {
      EXPECT_TRUE(Saw(calls, "SaveAs|3|S:" + Utf16ToUtf8(p) + ";I:32")) << Joined(calls);
    }
  }
}

}  // namespace
