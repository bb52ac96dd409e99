// Loads a document from the input bytes (a locked one opened with the seed
// files' passwords) and drives every reading road: each object of the
// loaded table, the rebuild scan, both finders and each object of the
// rebuilt table. Whatever the input, the reader may fail cleanly but never
// crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/log/diagnostic_log.h"
#include "pdf/read/document.h"
#include "pdf/read/stream_decode.h"

namespace {

void ResolveAll(PdfDocument& doc) {
  std::vector<std::int32_t> numbers;
  for (const auto& [num, entry] : doc.Xref()) numbers.push_back(num);
  for (std::int32_t num : numbers) {
    PdfObject object = doc.GetObject(num);
    if (object.kind == PdfKind::Reference) doc.ResolveDeep(object, 1);
    if (object.kind == PdfKind::Stream) DecodeStreamData(object, &doc);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_pdfDebug = true;  // the debug lines are formatted too
  PdfDocument doc;
  const OpenResult opened = doc.OpenFromBytes(std::string(reinterpret_cast<const char*>(data), size));
  // A file that needs a password: the passwords of the seed files, as the
  // user's and as the owner's.
  if (opened.failure == OpenFailure::NeedsPassword) {
    for (const char16_t* password : {u"wrong", u"owner-pw", u"user-pw", u"用户密码"}) {
      if (doc.Unlock(password)) break;
    }
  }
  ResolveAll(doc);
  if (doc.RebuildXrefByScan()) ResolveAll(doc);
  doc.FindCatalogByScan();
  std::vector<std::int32_t> pages;
  doc.FindPageObjectsByScan(pages);
  DiagnosticLog::Clear();
  return 0;
}
