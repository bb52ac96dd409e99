#include "convert/office_to_pdf.h"

#include "platform/automation.h"

using platform::AutomationRef;
using platform::AutomationValue;
using platform::CreateStatus;

namespace {

// The PDF format codes the suites accept: Word's in ExportAsFixedFormat,
// SaveAs2 and SaveAs alike; PowerPoint's for SaveAs and for the export.
constexpr std::int32_t kWordPdf = 17;
constexpr std::int32_t kPowerPointSaveAsPdf = 32;
constexpr std::int32_t kPowerPointExportPdf = 2;

// Quits the application when the conversion is left on any path; declared
// after the application's own reference so it runs before that is released.
struct QuitOnExit {
  AutomationRef& application;
  ~QuitOnExit() { platform::DispatchCall(application.get(), u"Quit", {}); }
};

// Steps 4 to 8 for Word: true when the document was exported or saved as PDF.
bool ExportWordDocument(platform::AutomationObject* application, const std::u16string& source,
                        const std::u16string& destination) {
  AutomationRef documents;
  if (!platform::DispatchGetObject(application, u"Documents", documents)) return false;

  AutomationValue sourceValue = AutomationValue::FromText(source);
  AutomationValue* openArgs[] = {&sourceValue};
  AutomationRef document;
  if (!platform::DispatchCall(documents.get(), u"Open", openArgs, &document)) return false;

  bool converted;
  {
    AutomationValue path = AutomationValue::FromText(destination);
    AutomationValue format = AutomationValue::FromInt32(kWordPdf);
    AutomationValue* saveArgs[] = {&path, &format};
    converted = platform::DispatchCall(document.get(), u"ExportAsFixedFormat", saveArgs) ||
                platform::DispatchCall(document.get(), u"SaveAs2", saveArgs) ||
                platform::DispatchCall(document.get(), u"SaveAs", saveArgs);
  }

  AutomationValue leaveUnsaved = AutomationValue::FromInt32(0);
  AutomationValue* closeArgs[] = {&leaveUnsaved};
  platform::DispatchCall(document.get(), u"Close", closeArgs);
  return converted;
  // Released here in reverse order: the document, then the collection.
}

// Steps 4 to 9 for PowerPoint.
bool ExportPresentation(platform::AutomationObject* application, const std::u16string& source,
                        const std::u16string& destination) {
  AutomationRef presentations;
  if (!platform::DispatchGetObject(application, u"Presentations", presentations)) return false;

  AutomationValue sourceValue = AutomationValue::FromText(source);
  AutomationValue readOnly = AutomationValue::FromBool(true);
  AutomationValue untitled = AutomationValue::FromBool(false);
  AutomationValue withWindow = AutomationValue::FromBool(false);
  AutomationValue* openArgs[] = {&sourceValue, &readOnly, &untitled, &withWindow};
  AutomationRef presentation;
  if (!platform::DispatchCall(presentations.get(), u"Open", openArgs, &presentation)) return false;

  bool converted;
  {
    AutomationValue path = AutomationValue::FromText(destination);
    AutomationValue format = AutomationValue::FromInt32(kPowerPointSaveAsPdf);
    AutomationValue* saveArgs[] = {&path, &format};
    converted = platform::DispatchCall(presentation.get(), u"SaveAs", saveArgs);
    if (!converted) {
      AutomationValue exportPath = AutomationValue::FromText(destination);
      AutomationValue exportFormat = AutomationValue::FromInt32(kPowerPointExportPdf);
      AutomationValue* exportArgs[] = {&exportPath, &exportFormat};
      converted = platform::DispatchCall(presentation.get(), u"ExportAsFixedFormat", exportArgs);
    }
  }

  platform::DispatchCall(presentation.get(), u"Close", {});
  return converted;
}

// Word, invisible and silent (an alert box would wait for a user who is not
// there), then steps 4 to 8.
bool ExportWordSilently(platform::AutomationObject* application, const std::u16string& source,
                        const std::u16string& destination) {
  {
    AutomationValue visible = AutomationValue::FromBool(false);
    platform::DispatchPutProperty(application, u"Visible", visible);
    AutomationValue alerts = AutomationValue::FromInt32(0);
    platform::DispatchPutProperty(application, u"DisplayAlerts", alerts);
  }
  return ExportWordDocument(application, source, destination);
}

using ExportFunction = bool (*)(platform::AutomationObject* application, const std::u16string& source,
                                const std::u16string& destination);

// One conversion by an office application: starts it by `progId`, exports,
// quits it on every path. The reasons for the user name the application.
bool ConvertWithApplication(const char16_t* progId, std::u16string_view name, ExportFunction exportFile,
                            const std::u16string& source, const std::u16string& destination,
                            std::u16string& errorText) {
  AutomationRef application;
  switch (platform::CreateAutomationObject(progId, application)) {
    case CreateStatus::NotRegistered:
      errorText = u"未安装 ";
      errorText += name;
      return false;
    case CreateStatus::CannotStart:
      errorText = u"无法启动 ";
      errorText += name;
      return false;
    case CreateStatus::Created:
      break;
  }
  bool converted;
  {
    QuitOnExit quit{application};
    converted = exportFile(application.get(), source, destination);
  }
  application.Reset();
  if (!converted) {
    errorText = name;
    errorText += u" 导出PDF失败";
  }
  return converted;
}

}  // namespace

bool ConvertWordToPdf(const std::u16string& source, const std::u16string& destination,
                      std::u16string& errorText) {
  return ConvertWithApplication(u"Word.Application", u"Word", &ExportWordSilently, source, destination, errorText);
}

bool ConvertPowerPointToPdf(const std::u16string& source, const std::u16string& destination,
                            std::u16string& errorText) {
  return ConvertWithApplication(u"PowerPoint.Application", u"PowerPoint", &ExportPresentation, source, destination,
                                errorText);
}
