#include "convert/office_to_pdf.h"

#include "base/format.h"
#include "base/path.h"
#include "convert/office_suite_texts.h"
#include "pdf/merge/appended_mark.h"
#include "pdf/log/failure_codes.h"
#include "platform/automation.h"
#include "platform/fs.h"
#include "platform/office_limit.h"

using platform::AutomationRef;
using platform::AutomationValue;
using platform::CreateStatus;

namespace {

// The PDF format codes the suites accept: Word's in ExportAsFixedFormat,
// SaveAs2 and SaveAs alike; PowerPoint's for SaveAs and for the export.
constexpr std::int32_t kWordPdf = 17;
constexpr std::int32_t kPowerPointSaveAsPdf = 32;
constexpr std::int32_t kPowerPointExportPdf = 2;
// Excel's ExportAsFixedFormat type for PDF (its first argument).
constexpr std::int32_t kExcelPdf = 0;

// Word's Open gets this as the document's password. An unprotected document
// ignores it; a protected one fails to open instead of showing a password
// prompt that nobody would answer. No real document uses it.
constexpr char16_t kNoRealPassword[] = u"#Tolvex-no-pw#";

// Word's CreateBookmarks value for a bookmark per heading.
constexpr std::int32_t kWordHeadingBookmarks = 1;

// Word's Quit and Close argument: leave changes unsaved (no "save?" prompt).
constexpr std::int32_t kWordDoNotSave = 0;

// True when the collection says it holds no document. PowerPoint, and Word
// at times, join the instance the user already has open: then the
// collection holds the user's own work, and quitting would close it.
bool HoldsNoDocument(platform::AutomationObject* collection) {
  std::int32_t count = -1;
  return platform::DispatchGetInt32(collection, u"Count", count) && count == 0;
}

// Quits the application when the conversion is left on any path, but only
// one that this conversion started and that held nothing before our
// document (`ours`, set once the export has looked); declared after the application's own reference so it runs
// before that is released.
struct QuitIfOurs {
  AutomationRef& application;
  std::span<AutomationValue* const> quitArgs;
  bool ours = false;
  ~QuitIfOurs() {
    if (ours) platform::DispatchCall(application.get(), u"Quit", quitArgs);
  }
};

// Steps 4 to 8 for Word: true when the document was exported or saved as PDF.
// Opened so that no dialog can appear: no conversion prompt, read-only (a
// file open elsewhere does not ask), not added to the recent files, and with
// a password no real document uses.
bool ExportWordDocument(platform::AutomationObject* application, const std::u16string& source,
                        const std::u16string& destination, bool& ours) {
  AutomationRef documents;
  if (!platform::DispatchGetObject(application, u"Documents", documents)) return false;
  ours = HoldsNoDocument(documents.get());

  AutomationValue sourceValue = AutomationValue::FromText(source);
  AutomationValue confirmConversions = AutomationValue::FromBool(false);
  AutomationValue readOnly = AutomationValue::FromBool(true);
  AutomationValue addToRecentFiles = AutomationValue::FromBool(false);
  AutomationValue password = AutomationValue::FromText(kNoRealPassword);
  AutomationValue* openArgs[] = {&sourceValue, &confirmConversions, &readOnly, &addToRecentFiles, &password};
  AutomationRef document;
  if (!platform::DispatchCall(documents.get(), u"Open", openArgs, &document)) return false;

  bool converted;
  {
    AutomationValue path = AutomationValue::FromText(destination);
    AutomationValue format = AutomationValue::FromInt32(kWordPdf);
    AutomationValue* saveArgs[] = {&path, &format};
    // Bookmarks for the headings and structure tags, which a merge keeps; a
    // Word that knows neither name converts through the calls after it.
    AutomationValue headings = AutomationValue::FromInt32(kWordHeadingBookmarks);
    AutomationValue tags = AutomationValue::FromBool(true);
    const platform::NamedArgument named[] = {{u"CreateBookmarks", &headings}, {u"DocStructureTags", &tags}};
    converted = platform::DispatchCallWithNames(document.get(), u"ExportAsFixedFormat", saveArgs, named) ||
                platform::DispatchCall(document.get(), u"ExportAsFixedFormat", saveArgs) ||
                platform::DispatchCall(document.get(), u"SaveAs2", saveArgs) ||
                platform::DispatchCall(document.get(), u"SaveAs", saveArgs);
  }

  AutomationValue leaveUnsaved = AutomationValue::FromInt32(kWordDoNotSave);
  AutomationValue* closeArgs[] = {&leaveUnsaved};
  platform::DispatchCall(document.get(), u"Close", closeArgs);
  return converted;
  // Released here in reverse order: the document, then the collection.
}

// Steps 4 to 9 for PowerPoint.
bool ExportPresentation(platform::AutomationObject* application, const std::u16string& source,
                        const std::u16string& destination, bool& ours) {
  AutomationRef presentations;
  if (!platform::DispatchGetObject(application, u"Presentations", presentations)) return false;
  ours = HoldsNoDocument(presentations.get());

  AutomationValue sourceValue = AutomationValue::FromText(source);
  AutomationValue readOnly = AutomationValue::FromBool(true);
  AutomationValue untitled = AutomationValue::FromBool(false);
  AutomationValue withWindow = AutomationValue::FromBool(false);
  AutomationValue* openArgs[] = {&sourceValue, &readOnly, &untitled, &withWindow};
  AutomationRef presentation;
  if (!platform::DispatchCall(presentations.get(), u"Open", openArgs, &presentation)) return false;

  bool converted;
  {
    AutomationValue exportPath = AutomationValue::FromText(destination);
    AutomationValue exportFormat = AutomationValue::FromInt32(kPowerPointExportPdf);
    AutomationValue* exportArgs[] = {&exportPath, &exportFormat};
    // With structure tags where the suite takes them.
    AutomationValue tags = AutomationValue::FromBool(true);
    const platform::NamedArgument named[] = {{u"DocStructureTags", &tags}};
    converted = platform::DispatchCallWithNames(presentation.get(), u"ExportAsFixedFormat", exportArgs, named);
    AutomationValue path = AutomationValue::FromText(destination);
    AutomationValue format = AutomationValue::FromInt32(kPowerPointSaveAsPdf);
    AutomationValue* saveArgs[] = {&path, &format};
    converted = converted || platform::DispatchCall(presentation.get(), u"SaveAs", saveArgs) ||
                platform::DispatchCall(presentation.get(), u"ExportAsFixedFormat", exportArgs);
  }

  platform::DispatchCall(presentation.get(), u"Close", {});
  return converted;
}

// Excel's Open arguments: links are not updated (0); a text file (.csv) is
// read as comma-separated (2); Excel 3 is macros disabled whatever the
// user's security settings say (msoAutomationSecurityForceDisable).
constexpr std::int32_t kExcelDoNotUpdateLinks = 0;
constexpr std::int32_t kExcelCommas = 2;
constexpr std::int32_t kForceDisableMacros = 3;

// Excel: exports the whole workbook, every sheet with its own
// print settings, as one PDF. Opened read-only, without updating links,
// with a password no real workbook uses for opening and for writing (a
// protected one fails instead of asking) and no read-only recommendation.
bool ExportWorkbook(platform::AutomationObject* application, const std::u16string& source,
                    const std::u16string& destination, bool& ours) {
  AutomationRef workbooks;
  if (!platform::DispatchGetObject(application, u"Workbooks", workbooks)) return false;
  ours = HoldsNoDocument(workbooks.get());

  AutomationValue sourceValue = AutomationValue::FromText(source);
  AutomationValue updateLinks = AutomationValue::FromInt32(kExcelDoNotUpdateLinks);
  AutomationValue readOnly = AutomationValue::FromBool(true);
  AutomationValue format = AutomationValue::FromInt32(kExcelCommas);
  AutomationValue password = AutomationValue::FromText(kNoRealPassword);
  AutomationValue writePassword = AutomationValue::FromText(kNoRealPassword);
  AutomationValue ignoreRecommendation = AutomationValue::FromBool(true);
  AutomationValue* openArgs[] = {&sourceValue, &updateLinks,   &readOnly,           &format,
                                 &password,    &writePassword, &ignoreRecommendation};
  AutomationRef workbook;
  if (!platform::DispatchCall(workbooks.get(), u"Open", openArgs, &workbook)) return false;

  bool converted;
  {
    AutomationValue type = AutomationValue::FromInt32(kExcelPdf);
    AutomationValue path = AutomationValue::FromText(destination);
    AutomationValue* exportArgs[] = {&type, &path};
    converted = platform::DispatchCall(workbook.get(), u"ExportAsFixedFormat", exportArgs);
  }

  AutomationValue saveChanges = AutomationValue::FromBool(false);
  AutomationValue* closeArgs[] = {&saveChanges};
  platform::DispatchCall(workbook.get(), u"Close", closeArgs);
  return converted;
}

// Excel, invisible and silent, with no macro, event or link prompt that
// could run or wait, then the export.
bool ExportWorkbookSilently(platform::AutomationObject* application, const std::u16string& source,
                            const std::u16string& destination, bool& ours) {
  {
    AutomationValue visible = AutomationValue::FromBool(false);
    platform::DispatchPutProperty(application, u"Visible", visible);
    AutomationValue alerts = AutomationValue::FromBool(false);
    platform::DispatchPutProperty(application, u"DisplayAlerts", alerts);
    AutomationValue askLinks = AutomationValue::FromBool(false);
    platform::DispatchPutProperty(application, u"AskToUpdateLinks", askLinks);
    AutomationValue events = AutomationValue::FromBool(false);
    platform::DispatchPutProperty(application, u"EnableEvents", events);
    AutomationValue security = AutomationValue::FromInt32(kForceDisableMacros);
    platform::DispatchPutProperty(application, u"AutomationSecurity", security);
  }
  return ExportWorkbook(application, source, destination, ours);
}

// Word, invisible and silent (an alert box would wait for a user who is not
// there), then steps 4 to 8.
bool ExportWordSilently(platform::AutomationObject* application, const std::u16string& source,
                        const std::u16string& destination, bool& ours) {
  {
    AutomationValue visible = AutomationValue::FromBool(false);
    platform::DispatchPutProperty(application, u"Visible", visible);
    AutomationValue alerts = AutomationValue::FromInt32(0);
    platform::DispatchPutProperty(application, u"DisplayAlerts", alerts);
  }
  return ExportWordDocument(application, source, destination, ours);
}

// Exports `source`; sets `ours` when the application held no document
// before ours, which makes it ours to quit.
using ExportFunction = bool (*)(platform::AutomationObject* application, const std::u16string& source,
                                const std::u16string& destination, bool& ours);

// One conversion by an office application: starts it by `progId`, exports,
// and on every path quits it with `quitArgs` when it is ours. A suite that
// is missing or does not start is named as the platform names it (`suite`);
// a failed export names the application.
bool ConvertWithApplication(const char16_t* progId, std::u16string_view name, std::u16string_view suite,
                            ExportFunction exportFile, std::span<AutomationValue* const> quitArgs,
                            const std::u16string& source, const std::u16string& destination,
                            std::u16string& errorText) {
  platform::ClearOfficeTimeLimitReached();
  AutomationRef application;
  switch (platform::CreateAutomationObject(progId, application)) {
    case CreateStatus::NotRegistered:
      errorText = u"未安装 ";
      errorText += suite;
      return false;
    case CreateStatus::CannotStart:
      errorText = u"无法启动 ";
      errorText += suite;
      return false;
    case CreateStatus::Created:
      break;
  }
  bool converted;
  {
    QuitIfOurs quit{application, quitArgs};
    converted = exportFile(application.get(), source, destination, quit.ours);
    if (application.get()->JoinedRunningInstance()) quit.ours = false;
  }
  application.Reset();
  if (!converted) {
    // A document another program holds (Windows) is named as such.
    if (platform::HeldByAnotherProgram(source)) {
      errorText = kTextFileInUse;
      return false;
    }
    if (platform::OfficeTimeLimitReached()) {
      errorText = FormatText(u"%s 导出PDF超时（%d 秒）", std::u16string(name),
                             static_cast<int>(platform::OfficeTimeLimitSeconds()));
    } else {
      errorText = name;
      errorText += u" 导出PDF失败";
    }
    return false;
  }
  // Marked like every PDF the program writes, so that a later batch that
  // holds the document leaves this file out; a file the mark cannot be added
  // to is still the conversion's result.
  AppendToolMark(destination, {PathFileName(source)});
  return true;
}

}  // namespace

bool ConvertWordToPdf(const std::u16string& source, const std::u16string& destination,
                      std::u16string& errorText) {
  AutomationValue doNotSave = AutomationValue::FromInt32(kWordDoNotSave);
  AutomationValue* quitArgs[] = {&doNotSave};
  return ConvertWithApplication(u"Word.Application", u"Word", kOfficeSuiteTexts.wordSuite, &ExportWordSilently,
                                quitArgs, source, destination, errorText);
}

bool ConvertExcelToPdf(const std::u16string& source, const std::u16string& destination,
                       std::u16string& errorText) {
  return ConvertWithApplication(u"Excel.Application", u"Excel", kOfficeSuiteTexts.excelSuite,
                                &ExportWorkbookSilently, {}, source, destination, errorText);
}

bool ConvertPowerPointToPdf(const std::u16string& source, const std::u16string& destination,
                            std::u16string& errorText) {
  return ConvertWithApplication(u"PowerPoint.Application", u"PowerPoint", kOfficeSuiteTexts.powerPointSuite,
                                &ExportPresentation, {}, source, destination, errorText);
}
