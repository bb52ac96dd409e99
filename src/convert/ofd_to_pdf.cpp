/*
 * Turns an OFD package held in memory into one complete PDF string, with a thin wrapper that reads
 * and writes files. The zip is opened, the document loaded and its pages drawn one after another
 * on a single canvas, which also hands out the object numbers. Finished objects gather in one list
 * as number and body, in whatever order they arise, and are sorted by number only when the file is
 * assembled. The catalog and the page tree use the fixed numbers 1 and 2, so the canvas must not
 * hand those out.
 */
#include "convert/ofd_to_pdf.h"

#include <zlib.h>

#include <cmath>
#include <map>

#include "base/path.h"
#include "base/text.h"
#include "convert/ofd_pdf_canvas.h"
#include "convert/ofd_pdf_image.h"
#include "convert/single_image_pdf.h"
#include "ofd/ofd_document.h"
#include "ofd/ofd_page_draw.h"
#include "ofd/ses_seal.h"
#include "pdf/merge/document_info.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/tool_mark.h"
#include "platform/fs.h"

namespace {

// Given to the page drawer as its way to decode a seal. When the seal cannot be read, `picture` is
// left as it was.
bool ReadSeal(std::string_view der, OfdSealPicture& picture) {
  SesSeal seal;
  if (ReadSesSeal(der, seal) != SesStatus::Ok) return false;
  switch (seal.type) {
    case SealPictureType::Png: picture.type = "png"; break;
    case SealPictureType::Jpeg: picture.type = "jpg"; break;
    case SealPictureType::Gif: picture.type = "gif"; break;
    case SealPictureType::Ofd: picture.type = "ofd"; break;
    // Another type is no failure: the seal's own name for it is passed on.
    default: picture.type = seal.typeName; break;
  }
  picture.data = std::move(seal.picture);
  return true;
}

// A PDF text string of UTF-16BE with its byte-order mark, in hex.
std::string HexText(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  for (char16_t c : text) {
    // Highest four bits first, which gives big-endian order: U+4E2D becomes "4E2D". A surrogate
    // pair simply gives two groups of four digits, and hex needs no escaping of brackets or
    // backslashes.
    for (int shift : {12, 8, 4, 0}) out += kHex[(c >> shift) & 15];
  }
  return out + ">";
}

// `dictionary` must come opened with "<<" and not closed, since the length and the ">>" are added
// here. The length counts `data` alone, not the line break before "endstream".
std::string Stream(std::string dictionary, std::string_view data) {
  return dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + std::string(data) + "\nendstream";
}

// `page` does not own its target: it points into the converter's vector of pages, which must not
// grow while this is in use.
struct OutlinePage {
  std::int32_t object;
  const OfdPdfPage* page;
};

// The PDF destination of an OFD one: its page's millimetres from the top-left
// become points from the bottom-left; a side not given stays the reader's.
std::string DestArray(const OfdDest& dest, const OutlinePage& target) {
  const OfdPdfPage& page = *target.page;
  std::string a = "[";
  a += std::to_string(target.object);
  a += " 0 R /";
  // A positive `flipFrom` turns the axis over. With a box origin of 0 and a page 842 points high,
  // a top of 25.4 mm is 72 points and is written as 770. The x axis passes 0 and keeps its
  // direction.
  auto put = [&a](double mm, double origin, double flipFrom) {
    a += ' ';
    if (std::isnan(mm)) {
      a += "null";
      return;
    }
    const double pt = (mm - origin) * kPointsPerMm;
    AppendPdfNumber(a, flipFrom > 0 ? flipFrom - pt : pt);
  };
  auto x = [&](double mm) { put(mm, page.box.x, 0); };
  auto y = [&](double mm) { put(mm, page.box.y, page.height); };
  switch (dest.fit) {
    case OfdDest::Fit::XYZ:
      a += "XYZ";
      x(dest.left);
      y(dest.top);
      a += ' ';
      // Null keeps the reader's zoom; a zoom of zero, below zero or NaN ends up there too.
      if (dest.zoom > 0) AppendPdfNumber(a, dest.zoom);
      else a += "null";
      break;
    case OfdDest::Fit::FitH:
      a += "FitH";
      y(dest.top);
      break;
    case OfdDest::Fit::FitV:
      a += "FitV";
      x(dest.left);
      break;
    case OfdDest::Fit::FitR:
      // A rectangle needs all four sides, written as left, bottom, right, top. With one missing,
      // the whole page is fitted instead.
      if (!std::isnan(dest.left) && !std::isnan(dest.top) && !std::isnan(dest.right) && !std::isnan(dest.bottom)) {
        a += "FitR";
        x(dest.left);
        y(dest.bottom);
        x(dest.right);
        y(dest.top);
        break;
      }
      a += "Fit";
      break;
    case OfdDest::Fit::Fit: a += "Fit"; break;
  }
  a += ']';
  return a;
}

// One level of outline items under `parent`, linked as siblings, each with
// its children. Returns how many items show while this level is open; an
// entry whose page was not converted keeps its title without a destination.
std::int32_t WriteOutlineLevel(const std::vector<OfdOutline>& items, std::int32_t parent,
                               const std::map<std::uint32_t, OutlinePage>& pages, OfdPdfCanvas& canvas,
                               std::vector<PdfFontObject>& objects, std::int32_t& first, std::int32_t& last) {
  // All numbers of the level are reserved before a body is written, because an item names its next
  // sibling. `items` must not be empty, or front() and back() are undefined; both callers check
  // that.
  std::vector<std::int32_t> numbers;
  for (std::size_t i = 0; i < items.size(); ++i) numbers.push_back(canvas.NewObject());
  first = numbers.front();
  last = numbers.back();
  std::int32_t shown = static_cast<std::int32_t>(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const OfdOutline& item = items[i];
    std::string d = "<< /Title " + HexText(Utf8ToUtf16(item.title)) + " /Parent " + std::to_string(parent) + " 0 R";
    if (i > 0) d += " /Prev " + std::to_string(numbers[i - 1]) + " 0 R";
    if (i + 1 < items.size()) d += " /Next " + std::to_string(numbers[i + 1]) + " 0 R";
    if (!item.children.empty()) {
      std::int32_t childFirst = 0, childLast = 0;
      // The count is negative for a closed item. Two items, the first with three plain children,
      // give /Count 3 and a return of 5 when it is expanded, but /Count -3 and a return of 2 when
      // it is closed.
      const std::int32_t below = WriteOutlineLevel(item.children, numbers[i], pages, canvas, objects, childFirst, childLast);
      d += " /First " + std::to_string(childFirst) + " 0 R /Last " + std::to_string(childLast) + " 0 R /Count " +
           std::to_string(item.expanded ? below : -below);
      if (item.expanded) shown += below;
    }
    if (item.hasDest) {
      const auto page = pages.find(item.dest.pageId);
      if (page != pages.end()) d += " /Dest " + DestArray(item.dest, page->second);
    }
    objects.push_back({numbers[i], d + " >>"});
  }
  return shown;
}

}  // namespace

std::u16string OfdMissingNote(const std::vector<std::string>& missing) {
  std::u16string note = kTextOfdMissing;
  for (std::size_t i = 0; i < missing.size() && i < kOfdMissingShown; ++i) {
    if (i > 0) note += u"、";
    note += Utf8ToUtf16(missing[i]);
  }
  // Seven missing parts give five names and the ellipsis; exactly five give no ellipsis.
  if (missing.size() > kOfdMissingShown) note += u" …";
  return note;
}

bool ConvertOfdBytes(std::string_view bytes, const std::u16string& name, OfdConversion& out,
                     std::u16string& errorText) {
  // Results of an earlier call are dropped first. After a failure `pdf` is empty, though `missing`
  // may already hold entries.
  out = OfdConversion{};
  ZipPackage zip;
  if (zip.Open(bytes) != ZipStatus::Ok) {
    errorText = kTextOfdDamaged;
    return false;
  }
  const OfdPackage package(zip);
  OfdDocument document;
  if (LoadOfdDocument(package, document) != OfdStatus::Ok) {
    errorText = kTextOfdDamaged;
    return false;
  }
  out.missing = document.missing;

  OfdPdfCanvas canvas;
  OfdPageDrawer drawer(package, document, &ReadSeal);
  std::vector<std::pair<OfdPdfPage, std::int32_t>> pages;
  std::vector<std::uint32_t> pageIds;
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    const OfdPageDrawer::Result result = drawer.DrawPage(i, canvas, out.missing);
    // A page over the limit ends the whole conversion, while a missing one is only skipped.
    // `pages` and `pageIds` therefore grow together: if the second of three pages is missing,
    // index 1 in both means the third.
    if (result == OfdPageDrawer::Result::TooLarge) {
      errorText = kTextOfdDamaged;
      return false;
    }
    if (result == OfdPageDrawer::Result::PageMissing) continue;
    pages.emplace_back(canvas.EndPage(), canvas.NewObject());
    pageIds.push_back(document.pages[i].id);
  }
  if (pages.empty()) {
    errorText = kTextOfdDamaged;
    return false;
  }
  out.pages = pages.size();

  // The original package, attached as the PDF's source.
  const std::int32_t file = canvas.NewObject();
  const std::int32_t fileEntry = canvas.NewObject();
  const std::int32_t attachment = canvas.NewObject();
  std::vector<PdfFontObject> objects;
  // Stored without a filter, so the stream is the package byte for byte. "#2F" is the slash of the
  // media type, escaped as a PDF name requires.
  objects.push_back({file, Stream("<< /Type /EmbeddedFile /Subtype /application#2Fofd /Params << /Size " +
                                      std::to_string(bytes.size()) + " >>",
                                  bytes)});
  const std::string fileName = HexText(name);
  objects.push_back({fileEntry, "<< /Type /Filespec /F " + fileName + " /UF " + fileName + " /AFRelationship /Source /EF << /F " +
                               std::to_string(file) + " 0 R /UF " + std::to_string(file) + " 0 R >> /Desc " +
                               HexText(u"OFD原件") + " >>"});
  // Here /F is the annotation's flags, and 2 is the Hidden bit; in the file specification above,
  // /F is a file name.
  objects.push_back({attachment, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 0 0] /F 2 /FS " +
                                     std::to_string(fileEntry) + " 0 R /Contents " + fileName + " >>"});

  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    OfdPdfPage& page = pages[i].first;
    const std::int32_t pageObject = pages[i].second;
    const std::int32_t content = canvas.NewObject();
    // The page starts at 0 0, which is why DestArray subtracts the origin of the OFD box.
    std::string box = "[0 0 ";
    AppendPdfNumber(box, page.width);
    box += ' ';
    AppendPdfNumber(box, page.height);
    box += ']';
    std::string dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources << " + page.resources +
                             ">> /Contents " + std::to_string(content) + " 0 R";
    // The first page that was converted, which need not be the document's first.
    if (i == 0) dictionary += " /Annots [" + std::to_string(attachment) + " 0 R]";
    objects.push_back({pageObject, dictionary + " >>"});
    objects.push_back({content, Stream("<< /Filter /FlateDecode", Deflated(page.content, Z_DEFAULT_COMPRESSION))});
    kids += std::to_string(pageObject) + " 0 R ";
  }
  // Comes after the last page is drawn and before the canvas's objects are collected. Their bodies
  // are moved out, so they must not be read from the canvas again.
  canvas.FinishFonts();
  for (PdfFontObject& o : canvas.objects()) objects.push_back(std::move(o));
  // The document information carries the program's mark naming the package;
  // it is written right behind the header, where the mark is read back from.
  const DocumentInfo documentInfo =
      NewDocumentInfo(document.title.empty() ? PathStem(name) : Utf8ToUtf16(document.title), {name});
  // Only the number is taken here. The body never enters `objects`; ToolMarkObject supplies it
  // during assembly.
  const std::int32_t info = canvas.NewObject();
  const std::int32_t metadata = canvas.NewObject();
  {
    std::string body;
    SerializePdfValue(body, MetadataStream(documentInfo));
    objects.push_back({metadata, std::move(body)});
  }
  // The attachment is listed by the page's annotation alone: a name tree
  // entry as well would show it twice, and would not survive a merge.
  std::string outlines;
  if (!document.outlines.empty()) {
    std::map<std::uint32_t, OutlinePage> byId;
    // If two pages share an id, emplace keeps the first, and destinations lead there.
    for (std::size_t i = 0; i < pages.size(); ++i) byId.emplace(pageIds[i], OutlinePage{pages[i].second, &pages[i].first});
    // Reserved before the items are written, since the top level names it as parent.
    const std::int32_t root = canvas.NewObject();
    std::int32_t first = 0, last = 0;
    const std::int32_t shown = WriteOutlineLevel(document.outlines, root, byId, canvas, objects, first, last);
    objects.push_back({root, "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " +
                                 std::to_string(last) + " 0 R /Count " + std::to_string(shown) + " >>"});
    outlines = " /Outlines " + std::to_string(root) + " 0 R /PageMode /UseOutlines";
  }
  objects.push_back({1, "<< /Type /Catalog /Pages 2 0 R" + outlines + " /Metadata " + std::to_string(metadata) +
                            " 0 R /AF [" + std::to_string(fileEntry) + " 0 R] >>"});
  objects.push_back({2, "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>"});

  // Objects by number, a classic cross-reference table.
  const std::int32_t count = canvas.NewObject();
  std::vector<const PdfFontObject*> byNumber(static_cast<std::size_t>(count), nullptr);
  // Pointers into `objects` are kept, so nothing may be added to it from here on. If a number
  // occurs twice, the later body wins.
  for (const PdfFontObject& o : objects) {
    if (o.number > 0 && o.number < count) byNumber[static_cast<std::size_t>(o.number)] = &o;
  }
  std::string& pdf = out.pdf;
  pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets(static_cast<std::size_t>(count), 0);
  offsets[static_cast<std::size_t>(info)] = pdf.size();
  pdf += ToolMarkObject(info, documentInfo);
  for (std::int32_t n = 1; n < count; ++n) {
    // Already written behind the header; a second pass would replace its offset and write it as
    // null.
    if (n == info) continue;
    const PdfFontObject* o = byNumber[static_cast<std::size_t>(n)];
    offsets[static_cast<std::size_t>(n)] = pdf.size();
    pdf += std::to_string(n) + " 0 obj\n";
    // A number reserved but never filled becomes a null object, so the table has no gaps.
    pdf += o ? o->body : std::string("null");
    pdf += "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  for (std::int32_t n = 1; n < count; ++n) {
    std::string offset = std::to_string(offsets[static_cast<std::size_t>(n)]);
    // Entries must be exactly 20 bytes, so offsets are padded to ten digits: 1234 becomes
    // 0000001234. The size check keeps the unsigned subtraction from wrapping.
    pdf.append(offset.size() < 10 ? 10 - offset.size() : 0, '0');
    pdf += offset + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R /Info " + std::to_string(info) +
         " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return true;
}

bool ConvertOfdToPdf(const std::u16string& source, const std::u16string& destination, std::u16string& errorText) {
  std::string bytes;
  if (platform::ReadWholeFile(source, bytes) != platform::ReadStatus::Ok) {
    errorText = kTextOfdToPdfFailed;
    return false;
  }
  OfdConversion conversion;
  if (!ConvertOfdBytes(bytes, std::u16string(PathFileName(source)), conversion, errorText)) return false;
  // Reached only with a finished PDF, so a failed conversion leaves an existing destination
  // untouched.
  if (!platform::WriteWholeFile(destination, conversion.pdf)) {
    errorText = kTextOfdToPdfFailed;
    return false;
  }
  // With nothing missing, `errorText` keeps what the caller passed in, so it must be empty
  // beforehand to be read as a note.
  if (!conversion.missing.empty()) errorText = OfdMissingNote(conversion.missing);
  return true;
}
