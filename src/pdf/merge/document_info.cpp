/*
 * Produces the title, producer, dates and source names of a document in two forms: the /Info
 * dictionary and an XMP metadata stream. NewDocumentInfo gathers the values once, and
 * InfoDictionary and MetadataStream each format the same DocumentInfo, so the two agree. The dates
 * come from SOURCE_DATE_EPOCH when it is usable and otherwise from the system clock, through
 * calendar arithmetic done here. SetToolMark is separate so that the mark can also be put into an
 * existing dictionary.
 */
#include "pdf/merge/document_info.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "base/text.h"
#include "pdf/merge/serializer.h"
#include "platform/fs.h"

#ifndef TOLVEX_VERSION
#define TOLVEX_VERSION "0"
#endif

namespace {

void AppendTwo(std::string& out, std::int32_t value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// Takes years 0 to 9999: 2024 is written as 20 and then 24, and year 5 as 0005.
void AppendFour(std::string& out, std::int32_t value) {
  AppendTwo(out, value / 100);
  AppendTwo(out, value % 100);
}

// "+HH" `between` "mm" `after`, or "Z".
void AppendOffset(std::string& out, const DocumentDate& date, const char* between, const char* after) {
  if (date.utc) {
    out.push_back('Z');
    return;
  }
  // The sign is taken off first so that division and remainder give plain digits: -210 minutes
  // becomes -03'30' in a PDF date and -03:30 in XMP.
  const std::int32_t minutes = date.offsetMinutes < 0 ? -date.offsetMinutes : date.offsetMinutes;
  out.push_back(date.offsetMinutes < 0 ? '-' : '+');
  AppendTwo(out, minutes / 60);
  out.append(between);
  AppendTwo(out, minutes % 60);
  out.append(after);
}

std::string PdfDateText(const DocumentDate& date) {
  std::string out = "D:";
  AppendFour(out, date.year);
  AppendTwo(out, date.month);
  AppendTwo(out, date.day);
  AppendTwo(out, date.hour);
  AppendTwo(out, date.minute);
  AppendTwo(out, date.second);
  AppendOffset(out, date, "'", "'");
  return out;
}

std::string XmpDateText(const DocumentDate& date) {
  std::string out;
  AppendFour(out, date.year);
  out.push_back('-');
  AppendTwo(out, date.month);
  out.push_back('-');
  AppendTwo(out, date.day);
  out.push_back('T');
  AppendTwo(out, date.hour);
  out.push_back(':');
  AppendTwo(out, date.minute);
  out.push_back(':');
  AppendTwo(out, date.second);
  AppendOffset(out, date, ":", "");
  return out;
}

PdfObject ByteString(std::string bytes) {
  PdfObject s;
  s.kind = PdfKind::String;
  s.text = std::move(bytes);
  return s;
}

// Going byte by byte is sound in UTF-8, where every byte of a multi-byte character is 0x80 or
// above and cannot equal one of these three. Quotes stay as they are because the text is placed
// between tags, not in attributes.
std::string XmlEscaped(const std::u16string& text) {
  std::string out;
  for (char c : Utf16ToUtf8(text)) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the end.
  y -= m <= 2;
  // Division truncates toward zero, so 399 is taken off negative years to round down. An era is
  // 400 years, or 146097 days.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2000-03-01 the era is 5 and
  // the day in it 0, which gives 730485 - 719468 = 11017.
  return era * 146097 + doe - 719468;
}

DocumentDate FromTm(const std::tm& tm) {
  DocumentDate date;
  date.year = tm.tm_year + 1900;
  date.month = tm.tm_mon + 1;
  date.day = tm.tm_mday;
  date.hour = tm.tm_hour;
  date.minute = tm.tm_min;
  // A leap second, reported as 60, is written as 59 to stay within the range of a date's seconds.
  date.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return date;
}

std::int64_t SecondsOf(const DocumentDate& date) {
  return DaysFromCivil(date.year, date.month, date.day) * 86400 + date.hour * 3600 + date.minute * 60 + date.second;
}

}  // namespace

DocumentDate DocumentDateUtc(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Makes the remainder count forward from midnight for times before 1970: -1 becomes day -1 with
  // 86399 seconds, that is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The inverse of DaysFromCivil.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days that fall within the era, so that the division by 365 gives the year
  // in it, 0 to 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // `mp` counts months from March as 0. Day 306 of such a year gives mp 10, so month 1 and day 1:
  // January 1, for which the year below goes up by one.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp + (mp < 10 ? 3 : -9);
  DocumentDate date;
  date.year = static_cast<std::int32_t>(yoe + era * 400 + (m <= 2));
  date.month = static_cast<std::int32_t>(m);
  date.day = static_cast<std::int32_t>(d);
  date.hour = static_cast<std::int32_t>(rest / 3600);
  date.minute = static_cast<std::int32_t>(rest / 60 % 60);
  date.second = static_cast<std::int32_t>(rest % 60);
  date.utc = true;
  return date;
}

DocumentDate DocumentDateNow() {
  std::array<char, 32> buffer{};
  // SOURCE_DATE_EPOCH is the usual way to ask for reproducible output: a fixed value gives the
  // same dates on each run, in UTC.
  const std::uint32_t length = platform::GetEnvironment("SOURCE_DATE_EPOCH", buffer.data(), buffer.size());
  // A length that does not fit the buffer is ignored, as is a value with anything after its
  // digits; both fall through to the clock.
  if (length > 0 && length < buffer.size()) {
    char* end = nullptr;
    const long long seconds = std::strtoll(buffer.data(), &end, 10);
    // Years 0000 to 9999 only: the date has four digits for its year.
    if (end && *end == '\0' && seconds >= -62167219200LL && seconds <= 253402300799LL) return DocumentDateUtc(seconds);
  }
  const std::time_t now = std::time(nullptr);
  // std::localtime and std::gmtime share a buffer.
  static std::mutex clockMutex;
  std::lock_guard<std::mutex> lock(clockMutex);
  const std::tm* local = std::localtime(&now);
  if (!local) return DocumentDateUtc(static_cast<std::int64_t>(now));
  // The local time is copied out before gmtime is called, which may overwrite the buffer `local`
  // points to.
  DocumentDate date = FromTm(*local);
  date.utc = false;
  const std::tm* utc = std::gmtime(&now);
  // Both times are counted as if on one calendar, so their difference is the zone's offset,
  // daylight saving included. Local 01:30 on the 2nd against 20:00 UTC on the 1st gives 330
  // minutes.
  if (utc) date.offsetMinutes = static_cast<std::int32_t>((SecondsOf(date) - SecondsOf(FromTm(*utc))) / 60);
  return date;
}

std::u16string ToolProducer() { return u"Tolvex PDF工具 " + AsciiToUtf16(TOLVEX_VERSION); }

DocumentInfo NewDocumentInfo(std::u16string title, std::vector<std::u16string> sources) {
  DocumentInfo info;
  info.title = std::move(title);
  info.producer = ToolProducer();
  info.created = DocumentDateNow();
  // Copied rather than read from the clock again, so a new document's two dates are identical.
  info.modified = info.created;
  info.sources = std::move(sources);
  return info;
}

void SetToolMark(PdfObject& dictionary, const std::u16string& producer, const std::vector<std::u16string>& sources) {
  DictSet(dictionary, "Producer", MakeTextString(producer));
  PdfObject names;
  names.kind = PdfKind::Array;
  // Without sources the array is still written, empty, so the key is present in each marked
  // dictionary.
  for (const std::u16string& name : sources) names.items.push_back(MakeTextString(name));
  DictSet(dictionary, kToolSourcesKey, std::move(names));
}

PdfObject InfoDictionary(const DocumentInfo& info) {
  PdfObject dictionary;
  dictionary.kind = PdfKind::Dictionary;
  DictSet(dictionary, "Title", MakeTextString(info.title));
  SetToolMark(dictionary, info.producer, info.sources);
  DictSet(dictionary, "CreationDate", ByteString(PdfDateText(info.created)));
  DictSet(dictionary, "ModDate", ByteString(PdfDateText(info.modified)));
  return dictionary;
}

PdfObject MetadataStream(const DocumentInfo& info) {
  std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
      "<dc:format>application/pdf</dc:format>\n"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">";
  xmp.append(XmlEscaped(info.title));
  xmp.append("</rdf:li></rdf:Alt></dc:title>\n<pdf:Producer>");
  xmp.append(XmlEscaped(info.producer));
  xmp.append("</pdf:Producer>\n<xmp:CreateDate>");
  xmp.append(XmpDateText(info.created));
  xmp.append("</xmp:CreateDate>\n<xmp:ModifyDate>");
  xmp.append(XmpDateText(info.modified));
  xmp.append("</xmp:ModifyDate>\n<xmp:MetadataDate>");
  xmp.append(XmpDateText(info.modified));
  xmp.append("</xmp:MetadataDate>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  DictSet(stream, "Type", MakeName("Metadata"));
  DictSet(stream, "Subtype", MakeName("XML"));
  // The length has to be taken before the text is moved into the stream on the next line. No
  // /Filter is set, so it is the plain byte count.
  DictSet(stream, "Length", MakeNumber(static_cast<double>(xmp.size())));
  stream.streamData = StreamBytes(std::move(xmp));
  return stream;
}
