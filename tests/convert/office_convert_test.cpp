/*
 * Runs the Word, PowerPoint and Excel converters against a scripted automation server and checks
 * what they return, the error text they leave and the calls the server logged. Each test scripts
 * the server first, then converts, then reads the log, since the server answers from its templates
 * at the moment of the call. The happy paths compare the whole log line by line. The parameterized
 * tables change one working script per case and compare only the calls on the opened document plus
 * the shutdown order. Further tests cover an application that does not start, a source file held
 * by another program, and several files converted in a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "convert/office_to_pdf.h"
#include "office_fake_automation.h"
#include "platform/fs.h"
#include "support/held_file.h"
#include "support/temp_dir.h"

namespace {

using fake::Fail;
using fake::Ok;
using fake::ReturnsNumber;

// The folder and file names hold Chinese characters and a space, so the exact log comparison also
// shows that the path reaches Open unchanged. The fake opens no file, so nothing needs to exist
// there.
const std::u16string kSource = u"C:\\文档\\报告 1.docx";
const std::u16string kDestination = u"C:\\Temp\\TolvexPdfTools_1_2\\0001.pdf";

// Picks the log lines that begin with the object's name and a space, and cuts that prefix off. The
// space matters: "Document#1 " matches neither "Documents#1 get Count()" nor a "Document#10" line.
// Release lines start with "release", so they are left out.
std::vector<std::string> Calls(const fake::Server& server, const std::string& objectName) {
  std::vector<std::string> lines;
  for (const std::string& line : server.log) {
    if (line.rfind(objectName + " ", 0) == 0) lines.push_back(line.substr(objectName.size() + 1));
  }
  return lines;
}

// Once the application exists: every object is released exactly once, in
// the reverse order of acquisition, and never used afterwards; the
// application is released last, and quit (with `quit`) just before when it
// held nothing before ours.
void ExpectOrderlyShutdown(const fake::Server& server, const std::string& application, const std::string& quit) {
  // This only counts releases per object; the order is checked further down from the log itself.
  EXPECT_TRUE(server.Unbalanced().empty()) << ::testing::PrintToString(server.Unbalanced());
  std::vector<std::string> acquired, released;
  for (const std::string& line : server.log) {
    EXPECT_EQ(line.find("AFTER RELEASE"), std::string::npos) << line;
    EXPECT_EQ(line.find("RESULT NOT EMPTY"), std::string::npos) << line;
    auto arrow = line.find(" -> ");
    // A reply that hands out an object ends like "-> Document#1", while "-> ok" and "-> 0" carry
    // no '#'. The search for '#' starts at the arrow because the calling object's name, and some
    // arguments, contain one too. The arrow with its spaces is four characters, hence the offset.
    if (arrow != std::string::npos && line.find('#', arrow) != std::string::npos) acquired.push_back(line.substr(arrow + 4));
    if (line.rfind("release ", 0) == 0) released.push_back(line.substr(8));
  }
  // The "create" line has no arrow and no serial number, so the application is not found by the
  // loop and is put in front by hand as the first object acquired.
  acquired.insert(acquired.begin(), application);
  // For a Word run this turns Word.Application#1, Documents#1, Document#1 into Document#1,
  // Documents#1, Word.Application#1, which must equal the release lines exactly.
  std::reverse(acquired.begin(), acquired.end());
  EXPECT_EQ(released, acquired);
  // Keeps the size() - 2 index below from wrapping around on a short log. The assertion leaves
  // only this helper, not the calling test.
  ASSERT_GE(server.log.size(), 2u);
  // An empty `quit` means the application was in use before ours, or might have been, so a Quit
  // anywhere in the log is an error.
  if (quit.empty()) {
    for (const std::string& line : server.log) EXPECT_EQ(line.find(" Quit("), std::string::npos) << line;
  } else {
    // Quit has to be the line just before the last one, so the document and its collection are
    // already released when it is called.
    EXPECT_EQ(server.log[server.log.size() - 2], application + " call " + quit + " -> ok");
  }
  EXPECT_EQ(server.log.back(), "release " + application);
}

TEST(OfficeConvert, WordHappyPathMakesEveryCallInOrder) {
  fake::Server server;
  // Has to run before the conversion: without a template for the program name the server answers
  // with `unknownStatus` and hands out no object.
  fake::ScriptWorkingOffice(server);
  // A marker value, so that a converter which clears or rewrites the error text on success is
  // caught.
  std::u16string error = u"untouched";
  EXPECT_TRUE(ConvertWordToPdf(kSource, kDestination, error));
  EXPECT_EQ(error, u"untouched");
  // Both properties are put before Documents is fetched, and Count is read before Open, as it is
  // meant to tell about documents that were there before ours. The named export succeeds, so
  // neither the plain export nor a SaveAs variant may show up.
  const std::vector<std::string> expected = {
      "create Word.Application",
      "Word.Application#1 put Visible(false) -> ok",
      "Word.Application#1 put DisplayAlerts(0) -> ok",
      "Word.Application#1 get Documents() -> Documents#1",
      "Documents#1 get Count() -> 0",
      "Documents#1 call Open('C:\\文档\\报告 1.docx', false, true, false, '#Tolvex-no-pw#') -> Document#1",
      "Document#1 call ExportAsFixedFormat('C:\\Temp\\TolvexPdfTools_1_2\\0001.pdf', 17, CreateBookmarks:=1, "
      "DocStructureTags:=true) -> ok",
      "Document#1 call Close(0) -> ok",
      "release Document#1",
      "release Documents#1",
      "Word.Application#1 call Quit(0) -> ok",
      "release Word.Application#1",
  };
  // Comparing the whole log makes an extra, missing or reordered call fail the test, not only a
  // wrong argument.
  EXPECT_EQ(server.log, expected);
}

#ifdef _WIN32
// The suite cannot open a document another program holds; the user reads why.
TEST(OfficeConvert, ADocumentHeldByAnotherProgramIsNamedSo) {
  TempDir dir;
  const std::u16string source = dir / u"报告.docx";
  // A real file is needed here because the test holds it open. Its content does not matter to the
  // fake, which never reads it.
  ASSERT_TRUE(platform::WriteWholeFile(source, "PK"));
  fake::Server server;
  fake::ScriptWorkingOffice(server);
  // Open fails in both conversions below, so the hold on the file is the only thing that differs
  // between the two error texts.
  server.templates["Documents"]["Open"] = Fail();
  std::u16string error;
  {
    HeldFile held(source);
    // Without a real hold the next expectation would fail for a reason that has nothing to do with
    // the converter, so the test stops here.
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(ConvertWordToPdf(source, dir / u"out.pdf", error));
    EXPECT_EQ(error, u"文件被其他程序占用");
  }
  // Runs on the same server with Open still failing. The error variable still carries the earlier
  // text, so the converter has to replace it.
  EXPECT_FALSE(ConvertWordToPdf(source, dir / u"out.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败") << "once let go, the failure is the suite's";
}
#endif

TEST(OfficeConvert, PowerPointHappyPathMakesEveryCallInOrder) {
  fake::Server server;
  fake::ScriptWorkingOffice(server);
  std::u16string error;
  EXPECT_TRUE(ConvertPowerPointToPdf(u"/tmp/幻灯片.pptx", u"/tmp/out.pdf", error));
  EXPECT_TRUE(error.empty());
  // In contrast to Word, Presentations is fetched straight after creation with no property put in
  // between, and Close and Quit take no argument.
  const std::vector<std::string> expected = {
      "create PowerPoint.Application",
      "PowerPoint.Application#1 get Presentations() -> Presentations#1",
      "Presentations#1 get Count() -> 0",
      "Presentations#1 call Open('/tmp/幻灯片.pptx', true, false, false) -> Presentation#1",
      "Presentation#1 call ExportAsFixedFormat('/tmp/out.pdf', 2, DocStructureTags:=true) -> ok",
      "Presentation#1 call Close() -> ok",
      "release Presentation#1",
      "release Presentations#1",
      "PowerPoint.Application#1 call Quit() -> ok",
      "release PowerPoint.Application#1",
  };
  EXPECT_EQ(server.log, expected);
}

TEST(OfficeConvert, ExcelHappyPathMakesEveryCallInOrder) {
  fake::Server server;
  fake::ScriptWorkingOffice(server);
  std::u16string error = u"untouched";
  EXPECT_TRUE(ConvertExcelToPdf(u"C:\\表格\\月报.xlsm", u"C:\\Temp\\0002.pdf", error));
  EXPECT_EQ(error, u"untouched");
  // All five properties are put before Workbooks is fetched, so they are in force by the time Open
  // loads the file. The export takes its number before the path, the other way round from Word and
  // PowerPoint.
  const std::vector<std::string> expected = {
      "create Excel.Application",
      "Excel.Application#1 put Visible(false) -> ok",
      "Excel.Application#1 put DisplayAlerts(false) -> ok",
      "Excel.Application#1 put AskToUpdateLinks(false) -> ok",
      "Excel.Application#1 put EnableEvents(false) -> ok",
      "Excel.Application#1 put AutomationSecurity(3) -> ok",
      "Excel.Application#1 get Workbooks() -> Workbooks#1",
      "Workbooks#1 get Count() -> 0",
      "Workbooks#1 call Open('C:\\表格\\月报.xlsm', 0, true, 2, '#Tolvex-no-pw#', '#Tolvex-no-pw#', true) -> Workbook#1",
      "Workbook#1 call ExportAsFixedFormat(0, 'C:\\Temp\\0002.pdf') -> ok",
      "Workbook#1 call Close(false) -> ok",
      "release Workbook#1",
      "release Workbooks#1",
      "Excel.Application#1 call Quit() -> ok",
      "release Excel.Application#1",
  };
  EXPECT_EQ(server.log, expected);
}

// One row of a conversion table, shared by the Word, PowerPoint and Excel suites. The script
// describes the deviation from a working office, the other fields what must come of it.
struct ScriptCase {
  // Also becomes the end of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its table.
  const char* name;
  std::function<void(fake::Server&)> script;
  bool converted;
  std::u16string error;  // expected error text on failure
  // Compared in full and in order. An empty list means that no call may reach a document, as when
  // Open fails.
  std::vector<std::string> documentCalls;  // calls on Document#1 / Presentation#1
  bool quits = true;  // false where the collection never said it was empty
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name;
// otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// One scripted conversion by `convert` against the working office changed by
// the case's script: its outcome, text, the calls on the opened document
// (`document`) and the orderly end of `application`, quit by `quit` when ours.
void RunScript(const ScriptCase& c, bool (*convert)(const std::u16string&, const std::u16string&, std::u16string&),
               const char16_t* source, const std::string& document, const std::string& application,
               const std::string& quit, fake::Server& server) {
  // The working templates come first because they replace whole entries; in the other order they
  // would wipe out the changes made by the case's script.
  fake::ScriptWorkingOffice(server);
  c.script(server);
  std::u16string error = u"untouched";
  EXPECT_EQ(convert(source, u"out.pdf", error), c.converted);
  // On success the marker must survive; on failure the text must be exactly the case's own.
  EXPECT_EQ(error, c.converted ? u"untouched" : c.error);
  EXPECT_EQ(Calls(server, document), c.documentCalls);
  // Passing an empty text instead of `quit` turns the check around: no Quit may then appear at
  // all.
  ExpectOrderlyShutdown(server, application, c.quits ? quit : "");
}

// Adds nothing to the fixture; a type of its own lets Word have its own table of cases.
class WordScripts : public ::testing::TestWithParam<ScriptCase> {};

// Every case gets a new server, so serial numbers start again and the names ending in #1 are right
// for each of them.
TEST_P(WordScripts, ConvertsThroughTheChainAndQuitsOnlyItsOwn) {
  fake::Server server;
  RunScript(GetParam(), &ConvertWordToPdf, u"in.doc", "Document#1", "Word.Application#1", "Quit(0)", server);
}

// The first four cases walk down Word's chain: export with names, plain export, SaveAs2, SaveAs,
// each tried only after the one before it failed. Whatever the outcome, Close follows once a
// document was opened. The cases with a failing Open still expect Quit, since Count had already
// answered 0; those without a usable Documents object never got that answer, so they expect none.
INSTANTIATE_TEST_SUITE_P(
    OfficeConvert, WordScripts,
    ::testing::Values(
        ScriptCase{"no_names_converts_through_the_plain_export",
                   [](fake::Server& s) { s.refusesNamedArguments = true; }, true, {},
                   {"call ExportAsFixedFormat with CreateBookmarks:= -> unknown name",
                    "call ExportAsFixedFormat('out.pdf', 17) -> ok", "call Close(0) -> ok"}},
        ScriptCase{"no_export_converts_through_SaveAs2",
                   [](fake::Server& s) { s.templates["Document"].erase("ExportAsFixedFormat"); }, true, {},
                   {"call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> missing",
                    "call ExportAsFixedFormat('out.pdf', 17) -> missing", "call SaveAs2('out.pdf', 17) -> ok",
                    "call Close(0) -> ok"}},
        ScriptCase{"neither_export_nor_SaveAs2_converts_through_SaveAs",
                   [](fake::Server& s) {
                     // Erasing a member logs "missing" where Fail() logs "fail". The converter
                     // sees false either way and moves on to the next step, here down to SaveAs.
                     s.templates["Document"].erase("ExportAsFixedFormat");
                     s.templates["Document"].erase("SaveAs2");
                   },
                   true, {},
                   {"call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> missing",
                    "call ExportAsFixedFormat('out.pdf', 17) -> missing", "call SaveAs2('out.pdf', 17) -> missing",
                    "call SaveAs('out.pdf', 17) -> ok", "call Close(0) -> ok"}},
        ScriptCase{"all_three_fail",
                   [](fake::Server& s) {
                     // With every step failing, the text is the general Word one, and the document
                     // is still closed and the application still quit.
                     s.templates["Document"]["ExportAsFixedFormat"] = Fail();
                     s.templates["Document"]["SaveAs2"] = Fail();
                     s.templates["Document"]["SaveAs"] = Fail();
                   },
                   false, u"Word 导出PDF失败",
                   {"call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> fail",
                    "call ExportAsFixedFormat('out.pdf', 17) -> fail", "call SaveAs2('out.pdf', 17) -> fail",
                    "call SaveAs('out.pdf', 17) -> fail", "call Close(0) -> ok"}},
        ScriptCase{"open_fails", [](fake::Server& s) { s.templates["Documents"]["Open"] = Fail(); }, false,
                   u"Word 导出PDF失败", {}},
        ScriptCase{"open_gives_no_object",
                   [](fake::Server& s) { s.templates["Documents"]["Open"] = ReturnsNumber(); }, false,
                   u"Word 导出PDF失败", {}},
        ScriptCase{"no_documents", [](fake::Server& s) { s.templates["Word.Application"].erase("Documents"); },
                   false, u"Word 导出PDF失败", {}, false},
        ScriptCase{"documents_is_no_object",
                   [](fake::Server& s) { s.templates["Word.Application"]["Documents"] = ReturnsNumber(); }, false,
                   u"Word 导出PDF失败", {}, false},
        ScriptCase{"users_document_open_is_not_quit",
                   [](fake::Server& s) { s.templates["Documents"]["Count"] = ReturnsNumber(1); }, true, {},
                   {"call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> ok", "call Close(0) -> ok"}, false},
        ScriptCase{"count_unknown_is_not_quit", [](fake::Server& s) { s.templates["Documents"].erase("Count"); },
                   true, {}, {"call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> ok", "call Close(0) -> ok"}, false},
        ScriptCase{"joined_instance_is_not_quit", [](fake::Server& s) { s.joinsRunningInstance = true; }, true, {},
                   {"call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> ok", "call Close(0) -> ok"}, false},
        ScriptCase{"refused_properties_and_close_do_not_matter",
                   [](fake::Server& s) {
                     // Covers a missing property, a refused one and a failing Close in one run.
                     // None of them may change the result, and the application must still be quit,
                     // as `quits` keeps its default of true.
                     s.templates["Word.Application"].erase("Visible");
                     s.templates["Word.Application"]["DisplayAlerts"] = Fail();
                     s.templates["Document"]["Close"] = Fail();
                   },
                   true, {}, {"call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> ok", "call Close(0) -> fail"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Separate from the Word suite because the chain of attempts and the Quit call differ.
class PowerPointScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PowerPointScripts, ConvertsThroughTheChainAndQuitsOnlyItsOwn) {
  fake::Server server;
  RunScript(GetParam(), &ConvertPowerPointToPdf, u"in.ppt", "Presentation#1", "PowerPoint.Application#1", "Quit()",
            server);
  // PowerPoint gets no properties put.
  for (const std::string& line : server.log) EXPECT_EQ(line.find(" put "), std::string::npos) << line;
}

// PowerPoint's chain has another order than Word's: export with a name, then SaveAs with 32, then
// the plain export with 2. A Count of 2, a failing Count and a joined instance all lead to the
// same end: the file is converted and the application left running.
INSTANTIATE_TEST_SUITE_P(
    OfficeConvert, PowerPointScripts,
    ::testing::Values(
        ScriptCase{"no_names_and_refusing_32_converts_through_export_2",
                   [](fake::Server& s) {
                     // Refusing names stops only the first attempt. ExportAsFixedFormat itself
                     // stays in the template, so once SaveAs has failed the plain form of the same
                     // member succeeds.
                     s.refusesNamedArguments = true;
                     s.templates["Presentation"]["SaveAs"] = Fail();
                   },
                   true, {},
                   {"call ExportAsFixedFormat with DocStructureTags:= -> unknown name",
                    "call SaveAs('out.pdf', 32) -> fail", "call ExportAsFixedFormat('out.pdf', 2) -> ok",
                    "call Close() -> ok"}},
        ScriptCase{"no_names_converts_through_32",
                   [](fake::Server& s) { s.refusesNamedArguments = true; }, true, {},
                   {"call ExportAsFixedFormat with DocStructureTags:= -> unknown name",
                    "call SaveAs('out.pdf', 32) -> ok", "call Close() -> ok"}},
        ScriptCase{"save_and_export_fail",
                   [](fake::Server& s) {
                     // One member fails and the other is missing, so all three attempts come back
                     // false and the log shows both kinds of refusal.
                     s.templates["Presentation"]["SaveAs"] = Fail();
                     s.templates["Presentation"].erase("ExportAsFixedFormat");
                   },
                   false, u"PowerPoint 导出PDF失败",
                   {"call ExportAsFixedFormat('out.pdf', 2, DocStructureTags:=true) -> missing", "call SaveAs('out.pdf', 32) -> fail",
                    "call ExportAsFixedFormat('out.pdf', 2) -> missing", "call Close() -> ok"}},
        ScriptCase{"open_fails", [](fake::Server& s) { s.templates["Presentations"]["Open"] = Fail(); }, false,
                   u"PowerPoint 导出PDF失败", {}},
        ScriptCase{"no_presentations",
                   [](fake::Server& s) { s.templates["PowerPoint.Application"].erase("Presentations"); }, false,
                   u"PowerPoint 导出PDF失败", {}, false},
        ScriptCase{"users_presentation_open_is_not_quit",
                   [](fake::Server& s) { s.templates["Presentations"]["Count"] = ReturnsNumber(2); }, true, {},
                   {"call ExportAsFixedFormat('out.pdf', 2, DocStructureTags:=true) -> ok", "call Close() -> ok"}, false},
        ScriptCase{"joined_instance_is_not_quit", [](fake::Server& s) { s.joinsRunningInstance = true; }, true, {},
                   {"call ExportAsFixedFormat('out.pdf', 2, DocStructureTags:=true) -> ok", "call Close() -> ok"}, false},
        ScriptCase{"count_failing_is_not_quit", [](fake::Server& s) { s.templates["Presentations"]["Count"] = Fail(); },
                   true, {}, {"call ExportAsFixedFormat('out.pdf', 2, DocStructureTags:=true) -> ok", "call Close() -> ok"}, false},
        ScriptCase{"close_refused_still_converts",
                   [](fake::Server& s) { s.templates["Presentation"]["Close"] = Fail(); }, true, {},
                   {"call ExportAsFixedFormat('out.pdf', 2, DocStructureTags:=true) -> ok", "call Close() -> fail"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the Excel cases, whose document object is a Workbook and whose Quit takes no argument.
class ExcelScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ExcelScripts, ConvertsThroughTheChainAndQuitsOnlyItsOwn) {
  fake::Server server;
  RunScript(GetParam(), &ConvertExcelToPdf, u"in.xls", "Workbook#1", "Excel.Application#1", "Quit()", server);
}

// Excel has a single export and nothing to fall back on, so one failure there ends in the error
// text, after Close and Quit.
INSTANTIATE_TEST_SUITE_P(
    OfficeConvert, ExcelScripts,
    ::testing::Values(
        ScriptCase{"export_fails_and_still_closes",
                   [](fake::Server& s) { s.templates["Workbook"]["ExportAsFixedFormat"] = Fail(); }, false,
                   u"Excel 导出PDF失败", {"call ExportAsFixedFormat(0, 'out.pdf') -> fail", "call Close(false) -> ok"}},
        ScriptCase{"open_fails", [](fake::Server& s) { s.templates["Workbooks"]["Open"] = Fail(); }, false,
                   u"Excel 导出PDF失败", {}},
        ScriptCase{"no_workbooks", [](fake::Server& s) { s.templates["Excel.Application"].erase("Workbooks"); },
                   false, u"Excel 导出PDF失败", {}, false},
        ScriptCase{"users_workbook_open_is_not_quit",
                   [](fake::Server& s) { s.templates["Workbooks"]["Count"] = ReturnsNumber(1); }, true, {},
                   {"call ExportAsFixedFormat(0, 'out.pdf') -> ok", "call Close(false) -> ok"}, false},
        ScriptCase{"joined_instance_is_not_quit", [](fake::Server& s) { s.joinsRunningInstance = true; }, true, {},
                   {"call ExportAsFixedFormat(0, 'out.pdf') -> ok", "call Close(false) -> ok"}, false},
        // A suite without these settings (an older one, or a compatible one) still converts.
        ScriptCase{"silencing_refused_still_converts",
                   [](fake::Server& s) {
                     // One setting is missing and another fails. The puts go to the application
                     // and not to Workbook#1, so they do not appear in the expected calls.
                     s.templates["Excel.Application"].erase("AutomationSecurity");
                     s.templates["Excel.Application"]["AskToUpdateLinks"] = Fail();
                   },
                   true, {}, {"call ExportAsFixedFormat(0, 'out.pdf') -> ok", "call Close(false) -> ok"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One way in which the application does not come up, with the text that each of the three
// converters must give for it.
struct StartCase {
  const char* name;
  platform::CreateStatus status;
  // When true, the test scripts a working office and does not use `status`; the server then
  // reports Created by itself.
  bool givesNull;
  std::u16string wordError;
  std::u16string powerPointError;
  std::u16string excelError;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartFailures : public ::testing::TestWithParam<StartCase> {};

// Runs all three converters on one server, so the final log shows their creation attempts side by
// side.
TEST_P(StartFailures, GiveTheirTextAndTouchNothing) {
  const StartCase& c = GetParam();
  fake::Server server;
  if (c.givesNull) {
    // The templates are needed even though no object is handed out: the server looks for a
    // template first and would otherwise answer with `unknownStatus` before it reaches the null
    // case.
    fake::ScriptWorkingOffice(server);
    server.createGivesNull = true;
  } else {
    server.unknownStatus = c.status;
  }
  std::u16string error = u"old text";
  EXPECT_FALSE(ConvertWordToPdf(u"a.docx", u"a.pdf", error));
  EXPECT_EQ(error, c.wordError);
  // Resetting the text matters where all three expected texts are the same, as in the LibreOffice
  // cases: a converter that never wrote its error would otherwise pass on the text left by the
  // previous one.
  error = u"old text";
  EXPECT_FALSE(ConvertPowerPointToPdf(u"a.pptx", u"a.pdf", error));
  EXPECT_EQ(error, c.powerPointError);
  error = u"old text";
  EXPECT_FALSE(ConvertExcelToPdf(u"a.xlsx", u"a.pdf", error));
  EXPECT_EQ(error, c.excelError);
  // Exactly one creation per converter and nothing after it, so a failed start is neither retried
  // nor followed by a call. The extra parentheses keep the commas of the list from splitting the
  // macro's arguments.
  EXPECT_EQ(server.log, (std::vector<std::string>{"create Word.Application", "create PowerPoint.Application",
                                                  "create Excel.Application"}));
  EXPECT_TRUE(server.objects.empty());
}

// A creation that reports success without an object must read the same as one that could not
// start; only an unregistered application gets the "not installed" text.
INSTANTIATE_TEST_SUITE_P(
    OfficeConvert, StartFailures,
#ifdef _WIN32
    ::testing::Values(StartCase{"not_registered", platform::CreateStatus::NotRegistered, false, u"未安装 Word",
                                u"未安装 PowerPoint", u"未安装 Excel"},
                      StartCase{"cannot_start", platform::CreateStatus::CannotStart, false, u"无法启动 Word",
                                u"无法启动 PowerPoint", u"无法启动 Excel"},
                      StartCase{"created_without_object", platform::CreateStatus::Created, true, u"无法启动 Word",
                                u"无法启动 PowerPoint", u"无法启动 Excel"}),
#else
    // On Linux LibreOffice serves every kind; what is missing is LibreOffice.
    ::testing::Values(StartCase{"not_registered", platform::CreateStatus::NotRegistered, false,
                                u"未安装 LibreOffice", u"未安装 LibreOffice", u"未安装 LibreOffice"},
                      StartCase{"cannot_start", platform::CreateStatus::CannotStart, false, u"无法启动 LibreOffice",
                                u"无法启动 LibreOffice", u"无法启动 LibreOffice"},
                      StartCase{"created_without_object", platform::CreateStatus::Created, true,
                                u"无法启动 LibreOffice", u"无法启动 LibreOffice", u"无法启动 LibreOffice"}),
#endif
    [](const auto& info) { return std::string(info.param.name); });

// One server serves all three conversions, so its serial numbers tell which application instance a
// line belongs to.
TEST(OfficeConvert, EachFileOfABatchStartsAndQuitsItsOwnApplication) {
  fake::Server server;
  fake::ScriptWorkingOffice(server);
  server.templates["Document"]["ExportAsFixedFormat"] = Fail();  // every file takes the SaveAs2 road
  for (const char16_t* name : {u"1.docx", u"2.rtf", u"3.txt"}) {
    std::u16string error;
    EXPECT_TRUE(ConvertWordToPdf(name, u"out.pdf", error));
  }
  std::vector<std::string> lifecycle;
  for (const std::string& line : server.log) {
    // Releases of the application are spelled out in full because documents and collections also
    // log lines starting with "release ", and those are not wanted here.
    if (line.rfind("create ", 0) == 0 || line.find(" Quit(") != std::string::npos ||
        line == "release Word.Application#1" || line == "release Word.Application#2" ||
        line == "release Word.Application#3") {
      lifecycle.push_back(line);
    }
  }
  const std::vector<std::string> expected = {
      "create Word.Application", "Word.Application#1 call Quit(0) -> ok", "release Word.Application#1",
      "create Word.Application", "Word.Application#2 call Quit(0) -> ok", "release Word.Application#2",
      "create Word.Application", "Word.Application#3 call Quit(0) -> ok", "release Word.Application#3",
  };
  // The order shows that each instance is quit and released before the next one is created, so no
  // two of them overlap.
  EXPECT_EQ(lifecycle, expected);
  EXPECT_TRUE(server.Unbalanced().empty());
  // The third document is again tried with the named export first: a failure on earlier files does
  // not shorten the chain for later ones.
  EXPECT_EQ(Calls(server, "Document#3").front(),
            "call ExportAsFixedFormat('out.pdf', 17, CreateBookmarks:=1, DocStructureTags:=true) -> fail");
}

}  // namespace
