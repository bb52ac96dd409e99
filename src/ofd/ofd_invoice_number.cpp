/*
 * Opens the bytes as a ZIP package, resolves OFD.xml and walks DocBody/DocInfo/CustomDatas for the
 * two named values; a missing link on that path gives false.
 */
#include "ofd/ofd_invoice_number.h"

#include "ofd/ofd_package.h"
#include "ofd/ofd_values.h"
#include "ofd/zip_package.h"

bool ReadOfdInvoiceNumber(std::string_view bytes, OfdInvoiceNumber& out) {
  out = OfdInvoiceNumber();
  ZipPackage zip;
  if (zip.Open(bytes) != ZipStatus::Ok) return false;
  OfdPackage package(zip);
  const std::string entry = package.Resolve({}, "OFD.xml");
  platform::XmlElement ofd;
  if (entry.empty() || package.ReadXml(entry, ofd) != ZipStatus::Ok) return false;
  const platform::XmlElement* body = ofd.Child("DocBody");
  const platform::XmlElement* info = body ? body->Child("DocInfo") : nullptr;
  const platform::XmlElement* custom = info ? info->Child("CustomDatas") : nullptr;
  if (!custom) return false;
  for (const platform::XmlElement& item : custom->children) {
    if (item.name != "CustomData") continue;
    const std::string_view name = TrimSpace(TextAttribute(item, "Name"));
    // The first entry of a name counts, as for every repeated part.
    if (name == "发票代码" && out.code.empty()) out.code = TrimSpace(item.text);
    // A blank entry leaves the field empty, so a later entry of the same name can still fill it.
    if (name == "发票号码" && out.number.empty()) out.number = TrimSpace(item.text);
  }
  // The code alone is not enough: it may be filled although the result is false.
  return !out.number.empty();
}
