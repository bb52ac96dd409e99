/*
 * Assembles PDF files in memory for tests. PdfBuilder appends each object to out_ and notes in
 * entries_ where it went; Build then turns that map into a cross-reference section and closes the
 * file. Offsets are the length of out_ at the moment of adding, so objects must be added before
 * Build, and a prefix counts towards them. The free functions supply stream encodings, ready-made
 * documents and byte replacement on finished files.
 */
#include "support/pdf_builder.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace pdftest {

std::string SparselyVaried(std::size_t size) {
  std::string data(size, ' ');
  // The fixed seed makes every run produce the same bytes.
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < size; i += 64) {
    state = state * 1664525u + 1013904223u;
    // The top four bits give 0 to 15, folded to one digit: 13 becomes '3'.
    data[i] = static_cast<char>('0' + (state >> 28) % 10);
  }
  return data;
}

std::string Deflate(std::string_view data) {
  // compressBound gives the largest possible result. compress takes size as the room available and
  // overwrites it with the length used, to which out is then cut.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  out.resize(size);
  return out;
}

std::string PngUpRows(std::string_view data, int columns) {
  std::string out;
  // The row above the first counts as zeros, so the first row is stored unchanged after its type
  // byte.
  std::string prev(static_cast<std::size_t>(columns), '\0');
  // Takes whole rows only: a shorter rest at the end of data is dropped. columns must be above 0,
  // since it is also the step.
  for (std::size_t row = 0; row + static_cast<std::size_t>(columns) <= data.size();
       row += static_cast<std::size_t>(columns)) {
    out.push_back('\x02');
    for (int i = 0; i < columns; ++i) {
      unsigned char cur = static_cast<unsigned char>(data[row + static_cast<std::size_t>(i)]);
      unsigned char up = static_cast<unsigned char>(prev[static_cast<std::size_t>(i)]);
      // The difference wraps modulo 256: 3 below 5 is stored as 254, and a reader adding 5 gets
      // 259, which is 3 again.
      out.push_back(static_cast<char>(static_cast<unsigned char>(cur - up)));
      prev[static_cast<std::size_t>(i)] = static_cast<char>(cur);
    }
  }
  return out;
}

PdfBuilder::PdfBuilder(std::string prefix) : out_(std::move(prefix)) {}

void PdfBuilder::AddObject(int num, std::string_view body, int gen) {
  // Taken before anything is appended, so the offset points at the first digit of the object
  // number. Adding a number again replaces its entry, while the earlier bytes stay in out_.
  entries_[num] = Entry{1, static_cast<std::int64_t>(out_.size()), gen};
  out_ += std::to_string(num) + " " + std::to_string(gen) + " obj\n";
  out_ += body;
  out_ += "\nendobj\n";
}

void PdfBuilder::AddStream(int num, std::string_view dictEntries, std::string_view data) {
  // /Length counts data alone; the line feed before endstream lies outside it.
  std::string body = "<< " + std::string(dictEntries) + " /Length " + std::to_string(data.size()) +
                     " >>\nstream\n" + std::string(data) + "\nendstream";
  AddObject(num, body);
}

// Writes the number and offset pairs first, then the bodies. Offsets count from the first body,
// whose position is /First: objects 5 "ab" and 6 "c" give the header "5 0 6 3 " and /First 8, as
// "ab" and its line feed take three bytes.
void PdfBuilder::AddObjectStream(int num, const std::vector<std::pair<int, std::string>>& objects,
                                 bool compress) {
  std::string header;
  std::string bodies;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    header += std::to_string(objects[i].first) + " " + std::to_string(bodies.size()) + " ";
    bodies += objects[i].second + "\n";
    // A type-2 entry holds the container's number and the index within it, not a byte offset.
    entries_[objects[i].first] = Entry{2, num, static_cast<int>(i)};
  }
  std::string content = header + bodies;
  std::string dict = "/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                     std::to_string(header.size());
  if (compress) {
    AddStream(num, dict + " /Filter /FlateDecode", Deflate(content));
  } else {
    AddStream(num, dict, content);
  }
}

void PdfBuilder::AddRaw(std::string_view bytes) { out_ += bytes; }

// Objects inside an object stream also give -1, because their field2 is the container's number.
std::int64_t PdfBuilder::OffsetOf(int num) const {
  auto it = entries_.find(num);
  return it == entries_.end() || it->second.type != 1 ? -1 : it->second.field2;
}

namespace {

// Writes the lowest width bytes of value, highest first: 300 in two bytes is 01 2C. A width of 0
// writes nothing, and bits that do not fit are dropped.
void PutBigEndian(std::string& out, std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Calls fn(first, end, count) for each run of consecutive object numbers: one
// cross-reference subsection each.
template <typename Map, typename Fn>
void ForEachRun(const Map& entries, Fn fn) {
  auto it = entries.begin();
  while (it != entries.end()) {
    auto runEnd = it;
    int count = 0;
    // The map is sorted by number, so a run lasts while the key equals start plus count: keys 1,
    // 2, 3, 7 give a run of three at 1 and a run of one at 7.
    while (runEnd != entries.end() && runEnd->first == it->first + count) {
      ++runEnd;
      ++count;
    }
    fn(it, runEnd, count);
    it = runEnd;
  }
}

}  // namespace

std::string PdfBuilder::Build(const XrefOptions& options) {
  std::string prevEntry = options.prev >= 0 ? " /Prev " + std::to_string(options.prev) : "";
  if (options.kind == XrefOptions::Kind::Classic) {
    xrefOffset_ = static_cast<std::int64_t>(out_.size());
    std::string table = "xref\n";
    // One subsection per run of consecutive numbers; object 0 only when the
    // run starts at 1 (a fresh file), as writers do.
    bool fresh = options.prev < 0;
    // Object 0 gets a subsection of its own, decided by options.prev alone: objects 1 to 4 in a
    // fresh file give "0 1" and then "1 4".
    if (fresh) table += "0 1\n0000000000 65535 f \n";
    ForEachRun(entries_, [&](auto it, auto runEnd, int count) {
      table += std::to_string(it->first) + " " + std::to_string(count) + "\n";
      for (auto e = it; e != runEnd; ++e) {
        char line[32];
        if (e->second.type == 1) {
          // An entry is 20 bytes, with the space and line feed at its end: 10 + 1 + 5 + 1 + 1 + 2.
          // Readers may find entries by multiplying, so the padding must stay.
          std::snprintf(line, sizeof line, "%010lld %05d n \n", static_cast<long long>(e->second.field2),
                        e->second.field3);
        } else {
          // Objects inside object streams cannot be listed in a classic table.
          std::snprintf(line, sizeof line, "%010d %05d f \n", 0, 0);
        }
        table += line;
      }
    });
    out_ += table;
    int size = entries_.empty() ? 1 : entries_.rbegin()->first + 1;
    out_ += "trailer\n<< /Size " + std::to_string(size) + prevEntry + " " + options.trailerExtra +
            " >>\n";
  } else {
    int num = options.streamNumber > 0 ? options.streamNumber
                                       : (entries_.empty() ? 1 : entries_.rbegin()->first + 1);
    xrefOffset_ = static_cast<std::int64_t>(out_.size());
    // The stream lists itself, so its entry must be in the map before the size and the rows are
    // worked out.
    entries_[num] = Entry{1, xrefOffset_, 0};
    int size = entries_.rbegin()->first + 1;
    // Bytes in a row before any filter: 1 + 4 + 2 = 7 with the default widths.
    const int width = options.widths[0] + options.widths[1] + options.widths[2];
    std::string rows;
    std::string index;
    ForEachRun(entries_, [&](auto it, auto runEnd, int count) {
      index += std::to_string(it->first) + " " + std::to_string(count) + " ";
      for (auto e = it; e != runEnd; ++e) {
        PutBigEndian(rows, static_cast<std::uint64_t>(e->second.type), options.widths[0]);
        PutBigEndian(rows, static_cast<std::uint64_t>(e->second.field2), options.widths[1]);
        PutBigEndian(rows, static_cast<std::uint64_t>(e->second.field3), options.widths[2]);
      }
    });
    std::string dict = "/Type /XRef /Size " + std::to_string(size) + " /W [" +
                       std::to_string(options.widths[0]) + " " + std::to_string(options.widths[1]) +
                       " " + std::to_string(options.widths[2]) + "] /Index [" + index + "]" +
                       prevEntry + " " + options.trailerExtra;
    // The predictor must come before compression, since a reader inflates first and then undoes
    // the rows. /Columns leaves out the type byte: 7 is declared for rows that take 8 bytes.
    if (options.predictor == 12) {
      rows = PngUpRows(rows, width);
      dict += " /DecodeParms << /Predictor 12";
      if (options.declareColumns) dict += " /Columns " + std::to_string(width);
      dict += " >>";
    }
    if (options.compress) {
      rows = Deflate(rows);
      dict += " /Filter /FlateDecode";
    }
    // /Length is taken here, after both encodings, so it matches the bytes written.
    out_ += std::to_string(num) + " 0 obj\n<< " + dict + " /Length " + std::to_string(rows.size()) +
            " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  }
  out_ += "startxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
  return out_;
}

// A replacement of another length moves all that follows, so offsets already written in the file
// no longer match the objects behind it.
bool ReplaceFirst(std::string& bytes, std::string_view from, std::string_view to) {
  std::size_t at = bytes.find(from);
  if (at == std::string::npos) return false;
  bytes.replace(at, from.size(), to);
  return true;
}

bool ReplaceLast(std::string& bytes, std::string_view from, std::string_view to) {
  std::size_t at = bytes.rfind(from);
  if (at == std::string::npos) return false;
  bytes.replace(at, from.size(), to);
  return true;
}

std::string SimpleDocument(int pageCount, const XrefOptions& options) {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 3 + 2i and its content stream the number after it: pages 3, 5, 7 have
  // contents 4, 6, 8.
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  b.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  for (int i = 0; i < pageCount; ++i) {
    int page = 3 + 2 * i;
    b.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
    b.AddStream(page + 1, "", "BT ET");
  }
  XrefOptions o = options;
  o.trailerExtra = "/Root 1 0 R " + o.trailerExtra;
  return b.Build(o);
}

UpdatedDocument OneUpdate() {
  PdfBuilder base;
  base.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  base.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  base.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  base.AddStream(4, "", "old");
  UpdatedDocument u;
  u.base = base.Build({XrefOptions::Kind::Classic, "/Root 1 0 R"});
  u.baseTable = base.xrefOffset();
  // With the whole base as prefix, offsets in the update count from the start of the combined
  // file. Its map starts empty, so the new table lists object 4 alone.
  PdfBuilder update(u.base);
  update.AddStream(4, "", "new");
  XrefOptions o;
  o.trailerExtra = "/Root 1 0 R";
  // Writes /Prev, which leads a reader to the base's entries for objects 1 to 3, and keeps object
  // 0 out of the new table.
  o.prev = u.baseTable;
  u.bytes = update.Build(o);
  u.newTable = update.xrefOffset();
  u.newFour = update.OffsetOf(4);
  return u;
}

}  // namespace pdftest
