// Automation objects of our own that answer to "Word.Application",
// "Excel.Application" and "PowerPoint.Application" by running headless
// LibreOffice. Each application
// object has its own private folder: a LibreOffice profile (so that a
// LibreOffice the user has open neither takes over nor blocks the
// conversion; copied from the seed, set up offline and local-only), a copy of
// the source, an output folder and LibreOffice's own temporary folder. The
// first save or export of a document with the PDF code runs soffice once, as
// a child process of its own; the converters' later attempts with another
// method get that run's outcome (LibreOffice has one way to write a PDF:
// running it again would only fail again, three times as slowly).
#include "platform/automation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/libreoffice/soffice.h"
#include "platform/libreoffice/warm_office.h"

namespace platform {
namespace {

namespace lo = libreoffice;

enum class Suite { Writer, Calc, Impress };

bool SameMember(std::u16string_view a, std::u16string_view b) { return ToLowerAscii(a) == ToLowerAscii(b); }

// What one application object owns; shared by the objects it hands out.
class Session {
 public:
  Session(Suite suite, std::string soffice, std::string folder)
      : suite_(suite), soffice_(std::move(soffice)), folder_(std::move(folder)) {}
  ~Session() { Quit(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Prepare() {
    if (::mkdir(Temp().c_str(), 0700) != 0) return false;
    if (!lo::CopySeedProfile(soffice_, Profile())) {
      lo::RemoveFolderTree(Profile());
      if (::mkdir(Profile().c_str(), 0700) != 0) return false;
    }
    return lo::WriteOfflineSettings(Profile(), lo::OfficeVersion(soffice_));
  }

  bool quit() const { return quit_; }

  // Ends the application: its private folders go, with the profile and
  // whatever the document left in it.
  void Quit() {
    if (quit_) return;
    quit_ = true;
    lo::RemoveFolderTree(folder_);
  }

  // Runs one conversion of `source` into a new file `destination`, with the
  // export filter's settings `switchedOn` (comma-separated) set to true.
  bool ConvertToPdf(const std::u16string& source, const std::u16string& destination,
                    const std::string& switchedOn) {
    if (quit_ || PathExists(destination)) return false;
    // soffice gets a copy under a fixed name in our folder: no name of the
    // user's (a leading dash, quotes, any bytes) reaches its command line, and
    // the output name is known.
    const std::string input = folder_ + "/in" + Utf16ToUtf8(PathExtensionLower(source));
    const std::string outDir = folder_ + "/out";
    const std::string output = outDir + "/in.pdf";
    std::string data;
    // Only a whole read: a short or oversized one must not pass for the document.
    if (ReadWholeFile(source, data) != ReadStatus::Ok) return false;
    ::unlink(input.c_str());
    lo::RemoveFolderTree(outDir);
    bool ok = WriteNewFile(Utf8ToUtf16(input), data) && ::mkdir(outDir.c_str(), 0700) == 0;
    const std::string csvOptions =
        suite_ == Suite::Calc && PathExtensionLower(source) == u".csv" ? lo::CsvImportOptions(data) : std::string();
    data.clear();
    data.shrink_to_fit();

    int exitCode = -1;
    const char* filter = FilterOf(suite_);
    const lo::WarmResult warm =
        ok ? lo::WarmConvert(soffice_, input, output, filter, switchedOn, csvOptions) : lo::WarmResult::Failed;
    if (warm != lo::WarmResult::Unavailable) {
      ok = warm == lo::WarmResult::Converted && IsPdf(output) &&
           MoveFileNoReplace(Utf8ToUtf16(output), destination) == MoveStatus::Moved;
    } else {
      std::vector<std::string> argv = {
          soffice_,
          "-env:UserInstallation=" + lo::FileUrl(Profile()),
          "--headless",
          "--norestore",
      };
      if (!csvOptions.empty()) argv.push_back("--infilter=CSV:" + csvOptions);
      argv.insert(argv.end(), {
          "--convert-to",
          std::string("pdf:") + filter + FilterOptions(switchedOn),
          "--outdir",
          outDir,
          input,
      });
      // LibreOffice's own temporary files go into our folder, removed with it.
      const std::vector<std::string> environment = {"TMPDIR=" + Temp(), "TMP=" + Temp(), "TEMP=" + Temp()};
      ok = lo::RunProgram(argv, environment, &exitCode) == lo::RunStatus::Exited && exitCode == 0 &&
           IsPdf(output) &&
           MoveFileNoReplace(Utf8ToUtf16(output), destination) == MoveStatus::Moved;
    }
    ::unlink(input.c_str());
    lo::RemoveFolderTree(outDir);
    return ok;
  }

 private:
  static const char* FilterOf(Suite suite) {
    switch (suite) {
      case Suite::Writer: return "writer_pdf_Export";
      case Suite::Calc: return "calc_pdf_Export";
      case Suite::Impress: return "impress_pdf_Export";
    }
    return "";
  }

  // The settings as the command line's filter options take them:
  // ":{"UseTaggedPDF":{"type":"boolean","value":"true"},...}", or nothing.
  static std::string FilterOptions(const std::string& switchedOn) {
    std::string json;
    for (std::size_t start = 0; start < switchedOn.size();) {
      std::size_t end = switchedOn.find(',', start);
      if (end == std::string::npos) end = switchedOn.size();
      if (end > start) {
        json += json.empty() ? ":{" : ",";
        json += '"';
        json.append(switchedOn, start, end - start);
        json += "\":{\"type\":\"boolean\",\"value\":\"true\"}";
      }
      start = end + 1;
    }
    return json.empty() ? json : json + "}";
  }

  std::string Profile() const { return folder_ + "/profile"; }
  std::string Temp() const { return folder_ + "/tmp"; }

  static bool IsPdf(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char head[5] = {};
    bool pdf = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
               std::string_view(head, sizeof head) == "%PDF-";
    ::close(fd);
    return pdf;
  }

  Suite suite_;
  std::string soffice_;
  std::string folder_;
  bool quit_ = false;
};

// One opened document or presentation.
class LoDocument final : public AutomationObject {
 public:
  LoDocument(std::shared_ptr<Session> session, Suite suite, std::u16string source)
      : session_(std::move(session)), suite_(suite), source_(std::move(source)) {}

  bool Invoke(std::u16string_view member, InvokeKind kind, std::span<AutomationValue* const> args,
              AutomationValue*) override {
    return kind != InvokeKind::PropertyPut && Call(member, args, {});
  }

  // The exports' options Word and PowerPoint take by name become the PDF
  // export filter's: heading bookmarks (Writer exports its headings, Impress
  // one bookmark per slide) and structure tags.
  bool InvokeWithNames(std::u16string_view member, std::span<AutomationValue* const> args,
                       std::span<const NamedArgument> named, AutomationValue*) override {
    if (!SameMember(member, u"ExportAsFixedFormat")) return named.empty() && Call(member, args, {});
    std::string switchedOn;
    for (const NamedArgument& argument : named) {
      const AutomationValue& value = *argument.value;
      if (SameMember(argument.name, u"CreateBookmarks") && value.kind() == AutomationValue::Kind::Int32) {
        if (value.number() != 0) switchedOn += ",ExportBookmarks";
      } else if (SameMember(argument.name, u"DocStructureTags") && value.kind() == AutomationValue::Kind::Bool) {
        if (value.flag()) switchedOn += suite_ == Suite::Impress ? ",UseTaggedPDF,ExportBookmarks" : ",UseTaggedPDF";
      } else {
        return false;  // a name Word does not take either
      }
    }
    return Call(member, args, switchedOn.empty() ? switchedOn : switchedOn.substr(1));
  }
  void Release() override { delete this; }

 private:
  bool Call(std::u16string_view member, std::span<AutomationValue* const> args, const std::string& switchedOn) {
    if (closed_) return false;
    if (SameMember(member, u"Close")) {
      closed_ = true;
      return true;
    }
    // The PDF codes: Word takes 17 in all three; PowerPoint 32 to save, 2 to
    // export; Excel's export takes its type (0) first, the path second.
    if (suite_ == Suite::Calc) {
      if (!SameMember(member, u"ExportAsFixedFormat") || args.size() < 2 ||
          args[0]->kind() != AutomationValue::Kind::Int32 || args[0]->number() != 0 ||
          args[1]->kind() != AutomationValue::Kind::Text) {
        return false;
      }
      return Convert(args[1]->text(), switchedOn);
    }
    std::int32_t pdfCode = -1;
    if (suite_ == Suite::Writer &&
        (SameMember(member, u"ExportAsFixedFormat") || SameMember(member, u"SaveAs2") ||
         SameMember(member, u"SaveAs"))) {
      pdfCode = 17;
    } else if (suite_ == Suite::Impress && SameMember(member, u"SaveAs")) {
      pdfCode = 32;
    } else if (suite_ == Suite::Impress && SameMember(member, u"ExportAsFixedFormat")) {
      pdfCode = 2;
    } else {
      return false;
    }
    if (args.size() < 2 || args[0]->kind() != AutomationValue::Kind::Text ||
        args[1]->kind() != AutomationValue::Kind::Int32 || args[1]->number() != pdfCode) {
      return false;
    }
    return Convert(args[0]->text(), switchedOn);
  }

  bool Convert(const std::u16string& destination, const std::string& switchedOn) {
    if (!ran_) {
      ran_ = true;
      outcome_ = session_->ConvertToPdf(source_, destination, switchedOn);
    }
    return outcome_;
  }

  std::shared_ptr<Session> session_;
  Suite suite_;
  std::u16string source_;
  bool closed_ = false;
  bool ran_ = false;  // LibreOffice has run for this document; outcome_ is its result
  bool outcome_ = false;
};

// "Documents", "Workbooks" or "Presentations": "Count" and "Open". Every application
// object is a session of its own, so it never holds a document of the user's
// (the count is 0) and later arguments of "Open" have nothing to ask about.
class LoCollection final : public AutomationObject {
 public:
  LoCollection(std::shared_ptr<Session> session, Suite suite) : session_(std::move(session)), suite_(suite) {}

  bool Invoke(std::u16string_view member, InvokeKind kind, std::span<AutomationValue* const> args,
              AutomationValue* result) override {
    if (kind == InvokeKind::PropertyPut || session_->quit()) return false;
    if (SameMember(member, u"Count") && args.empty()) {
      if (result) *result = AutomationValue::FromInt32(0);
      return true;
    }
    if (!SameMember(member, u"Open")) return false;
    if (args.empty() || args[0]->kind() != AutomationValue::Kind::Text || !IsReadableFile(args[0]->text())) {
      return false;
    }
    if (result) {
      *result = AutomationValue::FromObject(AutomationRef(new LoDocument(session_, suite_, args[0]->text())));
    }
    return true;
  }
  void Release() override { delete this; }

 private:
  // Non-blocking, so that a FIFO is refused instead of waited on.
  static bool IsReadableFile(const std::u16string& path) {
    int fd = ::open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok;
  }

  std::shared_ptr<Session> session_;
  Suite suite_;
};

class LoApplication final : public AutomationObject {
 public:
  LoApplication(std::shared_ptr<Session> session, Suite suite) : session_(std::move(session)), suite_(suite) {}

  bool Invoke(std::u16string_view member, InvokeKind kind, std::span<AutomationValue* const> args,
              AutomationValue* result) override {
    if (SameMember(member, u"Quit") && kind != InvokeKind::PropertyPut) {
      session_->Quit();
      return true;
    }
    if (session_->quit()) return false;
    if (suite_ == Suite::Writer && kind == InvokeKind::PropertyPut && args.size() == 1) {
      // Nothing to show and no alert to answer: headless already.
      if (SameMember(member, u"Visible")) return args[0]->kind() == AutomationValue::Kind::Bool;
      if (SameMember(member, u"DisplayAlerts")) return args[0]->kind() == AutomationValue::Kind::Int32;
      return false;
    }
    if (suite_ == Suite::Calc && kind == InvokeKind::PropertyPut && args.size() == 1) {
      // Headless, and the bridge loads with macros never run and links not updated.
      if (SameMember(member, u"AutomationSecurity")) return args[0]->kind() == AutomationValue::Kind::Int32;
      for (const char16_t* flag : {u"Visible", u"DisplayAlerts", u"AskToUpdateLinks", u"EnableEvents"}) {
        if (SameMember(member, flag)) return args[0]->kind() == AutomationValue::Kind::Bool;
      }
      return false;
    }
    const char16_t* collection = suite_ == Suite::Writer ? u"Documents"
                                 : suite_ == Suite::Calc ? u"Workbooks"
                                                         : u"Presentations";
    if (kind != InvokeKind::PropertyPut && SameMember(member, collection) && args.empty()) {
      if (result) *result = AutomationValue::FromObject(AutomationRef(new LoCollection(session_, suite_)));
      return true;
    }
    return false;
  }
  void Release() override { delete this; }

 private:
  std::shared_ptr<Session> session_;
  Suite suite_;
};

}  // namespace

CreateStatus CreateNativeAutomationObject(std::u16string_view progId, AutomationRef& object) {
  Suite suite;
  if (SameMember(progId, u"Word.Application")) {
    suite = Suite::Writer;
  } else if (SameMember(progId, u"Excel.Application")) {
    suite = Suite::Calc;
  } else if (SameMember(progId, u"PowerPoint.Application")) {
    suite = Suite::Impress;
  } else {
    return CreateStatus::NotRegistered;
  }
  std::string soffice = lo::FindSoffice();
  if (soffice.empty()) return CreateStatus::NotRegistered;
  std::string folder = lo::MakePrivateFolder();
  if (folder.empty()) return CreateStatus::CannotStart;
  auto session = std::make_shared<Session>(suite, std::move(soffice), std::move(folder));
  if (!session->Prepare()) return CreateStatus::CannotStart;
  object = AutomationRef(new LoApplication(std::move(session), suite));
  return CreateStatus::Created;
}

}  // namespace platform
