// A small PDF writer for tests: objects by number, offsets computed, classic
// or stream cross-reference sections, object streams, incremental updates.
// The output is plain bytes, so a test can damage it on purpose afterwards
// (say where and why at the place of damage).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pdftest {

// zlib-wrapped deflate of `data` (what FlateDecode expects).
std::string Deflate(std::string_view data);

// `size` spaces with a varying digit every 64 bytes: it deflates far less
// than a run of spaces (which the inflate's own growth limit stops), yet to a
// small part of its size; for data that decodes past a bound of its file.
std::string SparselyVaried(std::size_t size);

// PNG "Up" rows with a filter-type byte each (what /Predictor 12 declares for
// a cross-reference stream): `data` cut into rows of `columns` bytes.
std::string PngUpRows(std::string_view data, int columns);

struct XrefOptions {
  enum class Kind { Classic, Stream };
  Kind kind = Kind::Classic;
  std::string trailerExtra;        // inside the trailer dictionary, e.g. "/Root 1 0 R"
  std::int64_t prev = -1;          // /Prev offset when >= 0
  // Cross-reference streams only:
  std::array<int, 3> widths = {1, 4, 2};
  bool compress = true;            // /Filter /FlateDecode
  int predictor = 0;               // 0: none; 12: PNG Up rows with type bytes
  int streamNumber = 0;            // 0: one above the highest object number
  bool declareColumns = true;      // write /Columns with the predictor
};

class PdfBuilder {
 public:
  // `prefix` starts the file: the header by default, or an earlier file that
  // this builder appends an incremental update to.
  explicit PdfBuilder(std::string prefix = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");

  // "num gen obj\n" + body + "\nendobj\n", in the order added.
  void AddObject(int num, std::string_view body, int gen = 0);
  // A stream object; /Length is written from the data. `dict` holds the other
  // entries without the brackets, e.g. "/Type /XObject".
  void AddStream(int num, std::string_view dictEntries, std::string_view data);
  // An object stream holding `objects` (number, body), each getting a type-2
  // entry. Compressed with FlateDecode unless `compress` is false.
  void AddObjectStream(int num, const std::vector<std::pair<int, std::string>>& objects,
                       bool compress = true);
  // Raw bytes appended as they are (junk, comments, a broken object).
  void AddRaw(std::string_view bytes);

  // Appends the cross-reference section, trailer, startxref and %%EOF and
  // returns the whole file. Call once.
  std::string Build(const XrefOptions& options = {});

  // Byte offset of object `num` as written (-1 if absent).
  std::int64_t OffsetOf(int num) const;
  // Offset of the cross-reference section written by Build.
  std::int64_t xrefOffset() const { return xrefOffset_; }

 private:
  struct Entry {
    int type = 1;
    std::int64_t field2 = 0;  // offset, or container number
    int field3 = 0;           // generation, or index
  };
  std::string out_;
  std::map<int, Entry> entries_;
  std::int64_t xrefOffset_ = -1;
};

// Damage helpers: each returns false when `from` is not found.
bool ReplaceFirst(std::string& bytes, std::string_view from, std::string_view to);
bool ReplaceLast(std::string& bytes, std::string_view from, std::string_view to);

// A ready-made healthy document: catalog 1, page tree 2, `pageCount` pages
// from 3 on, each with an empty content stream.
std::string SimpleDocument(int pageCount, const XrefOptions& options = {});

// A catalog 1, a page tree 2 and one page 3 whose content stream 4 ("old")
// an incremental update replaces ("new"): a reader that loses the update
// shows "old".
struct UpdatedDocument {
  std::string base;        // the file before the update
  std::string bytes;       // with the update
  std::int64_t baseTable;  // offset of the older table
  std::int64_t newTable;   // offset of the update's table
  std::int64_t newFour;    // offset of the update's object 4
};
UpdatedDocument OneUpdate();

}  // namespace pdftest
