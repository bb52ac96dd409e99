// Loading is linear: generates documents of 1 000, 10 000 and 100 000
// objects (classic table, cross-reference stream, cross-reference stream with
// object streams), then opens each from a file and resolves every object of
// its table, and separately rebuilds the table by scanning. Prints the best
// time per object over several runs; the figures should stay flat as the
// size grows.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf/read/document.h"
#include "platform/fs.h"

namespace {

// Classic and XrefStream write the same plain objects and differ only in the table that follows;
// ObjectStreams also packs objects 3 and up into compressed containers.
enum class Layout { Classic, XrefStream, ObjectStreams };

const char* Name(Layout l) {
  switch (l) {
    case Layout::Classic: return "classic xref";
    case Layout::XrefStream: return "xref stream";
    case Layout::ObjectStreams: return "xref stream + object streams";
  }
  return "";
}

// compressBound gives the worst-case length, so a single compress call has room enough; the call
// then sets size to the real length, to which the buffer is cut.
std::string Deflate(const std::string& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
           static_cast<uLong>(in.size()));
  out.resize(size);
  return out;
}

// Appends the low width bytes of v, highest first, the byte order of cross-reference stream
// fields: Put(out, 258, 2) adds bytes 1 and 2.
void Put(std::string& out, std::uint64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Object 1 is the catalog, 2 the page tree; the rest alternate between page
// dictionaries and small arrays, like the bulk of a real document.
std::string Body(int num, int count) {
  if (num == 1) return "<< /Type /Catalog /Pages 2 0 R >>";
  if (num == 2) return "<< /Type /Pages /Count " + std::to_string(count / 2) + " >>";
  if (num % 2 == 1) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /ProcSet [/PDF /Text] >> >>";
  }
  // Built by appending: GCC 12 warns falsely about "literal" + to_string().
  std::string body = "[";
  body += std::to_string(num);
  body += " 0 R (text ";
  body += std::to_string(num);
  body += ") 3.25 /Name]";
  return body;
}

// Appends objects to one string and notes each offset just before its object is written, then
// writes the table from those notes. Numbers above count go to object stream containers and last
// to the cross-reference stream: with count 1000 and ObjectStreams, 1001 to 1010 are containers
// and 1011 is the table.
std::string Generate(int count, Layout layout) {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  // Type 1 holds a file offset in f2 and generation 0 in f3; type 2 holds the container's object
  // number in f2 and the index inside it in f3. Type 0 marks a free number.
  struct Entry { int type; std::uint64_t f2; int f3; };
  std::vector<Entry> entries(static_cast<std::size_t>(count) + 2, Entry{0, 0, 0});
  int next = count + 1;
  if (layout == Layout::ObjectStreams) {
    // Objects 3.. in streams of 100; catalog and tree stay outside.
    for (int n = 1; n <= 2; ++n) {
      entries[static_cast<std::size_t>(n)] = {1, out.size(), 0};
      out += std::to_string(n) + " 0 obj\n" + Body(n, count) + "\nendobj\n";
    }
    for (int first = 3; first <= count; first += 100) {
      std::string header, bodies;
      int last = std::min(count, first + 99);
      for (int n = first; n <= last; ++n) {
        // Each offset counts from the start of bodies, not of the header, because /First tells the
        // reader where the bodies begin.
        header += std::to_string(n) + " " + std::to_string(bodies.size()) + " ";
        bodies += Body(n, count) + "\n";
        // With count 1000, object 105 falls in the second container, whose first is 103, and gets
        // {2, 1002, 2}.
        entries[static_cast<std::size_t>(n)] = {2, static_cast<std::uint64_t>(next), n - first};
      }
      std::string packed = Deflate(header + bodies);
      // Makes room for this container's number and the one after it before the entry is stored.
      entries.resize(static_cast<std::size_t>(next) + 2, Entry{0, 0, 0});
      entries[static_cast<std::size_t>(next)] = {1, out.size(), 0};
      out += std::to_string(next) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(last - first + 1) +
             " /First " + std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
             std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
      ++next;
    }
  } else {
    for (int n = 1; n <= count; ++n) {
      entries[static_cast<std::size_t>(n)] = {1, out.size(), 0};
      out += std::to_string(n) + " 0 obj\n" + Body(n, count) + "\nendobj\n";
    }
  }
  const std::size_t xrefAt = out.size();
  if (layout == Layout::Classic) {
    out += "xref\n0 " + std::to_string(count + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (int n = 1; n <= count; ++n) {
      // A classic table row must be exactly 20 bytes, which the padded offset, the space before
      // the newline and the newline add up to.
      std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                    static_cast<unsigned long long>(entries[static_cast<std::size_t>(n)].f2));
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(count + 1) + " /Root 1 0 R >>\n";
  } else {
    const int size = next + 1;
    entries.resize(static_cast<std::size_t>(size), Entry{0, 0, 0});
    // The cross-reference stream lists itself too, at the offset startxref will name.
    entries[static_cast<std::size_t>(next)] = {1, xrefAt, 0};
    std::string rows;
    for (int n = 0; n < size; ++n) {
      const Entry& e = entries[static_cast<std::size_t>(n)];
      // The widths 1, 4 and 2 must match /W below, and their sum of 7 must match /Columns and the
      // row step of the loop that follows.
      Put(rows, static_cast<std::uint64_t>(e.type), 1);
      Put(rows, e.f2, 4);
      Put(rows, static_cast<std::uint64_t>(e.f3), 2);
    }
    // PNG Up rows with type bytes, declared as Predictor 12, as writers do.
    std::string predicted;
    // The row above the first one counts as all zeros.
    std::string prev(7, '\0');
    for (std::size_t r = 0; r < rows.size(); r += 7) {
      predicted.push_back('\x02');
      for (std::size_t i = 0; i < 7; ++i) {
        // The difference wraps modulo 256: 5 below 250 is stored as 11, and the reader gets 5 back
        // from 250 + 11.
        predicted.push_back(static_cast<char>(rows[r + i] - prev[i]));
        prev[i] = rows[r + i];
      }
    }
    std::string packed = Deflate(predicted);
    out += std::to_string(next) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
           " /W [1 4 2] /Root 1 0 R /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 7 >> /Length " +
           std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
  }
  out += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  // One file name serves all layouts and sizes, each document overwriting the last.
  const std::u16string path = platform::TempPath() + u"tolvex_reader_bench_" +
                              std::u16string(1, static_cast<char16_t>(u'0' + platform::ProcessId() % 10)) + u".pdf";
  std::printf("%-30s %8s %10s %14s %14s\n", "layout", "objects", "file KiB", "open+resolve", "rebuild scan");
  std::printf("%-30s %8s %10s %14s %14s\n", "", "", "", "ns/object", "ns/object");
  int failures = 0;
  for (Layout layout : {Layout::Classic, Layout::XrefStream, Layout::ObjectStreams}) {
    for (int count : {1000, 10000, 100000}) {
      const std::string bytes = Generate(count, layout);
      if (!platform::WriteWholeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write the temporary file\n");
        return 1;
      }
      // Keeps the work per size about equal: 300, 30 and 3 runs, so 300 000 objects each time.
      const int runs = std::max(3, 300000 / count);
      double bestLoad = 1e30;
      double bestRebuild = 1e30;
      std::size_t resolved = 0;
      for (int run = 0; run < runs; ++run) {
        // The clock starts before the document exists, so opening and resolving are timed
        // together.
        auto t0 = std::chrono::steady_clock::now();
        PdfDocument doc;
        if (!doc.Open(path)) {
          // If the first run fails, resolved stays 0 and the check after the loop reports this
          // document as well.
          ++failures;
          break;
        }
        // Reset in each run, so the check below sees one run's count and not a sum.
        resolved = 0;
        for (const auto& [num, entry] : doc.Xref()) resolved += doc.GetObject(num).kind != PdfKind::Null;
        bestLoad = std::min(bestLoad, Seconds(t0));

        PdfDocument scan;
        // Loaded from memory before the clock starts, so that only the scan is timed.
        scan.OpenFromBytes(bytes);
        auto t1 = std::chrono::steady_clock::now();
        scan.RebuildXrefByScan();
        bestRebuild = std::min(bestRebuild, Seconds(t1));
      }
      // A lower bound rather than an equality, since a table may also list containers and the
      // cross-reference stream.
      if (resolved < static_cast<std::size_t>(count)) {
        std::fprintf(stderr, "%s %d: only %zu objects resolved\n", Name(layout), count, resolved);
        ++failures;
      }
      // Seconds become nanoseconds per generated object: 0.002 s over 1000 objects prints as 2000.
      std::printf("%-30s %8d %10zu %14.0f %14.0f\n", Name(layout), count, bytes.size() / 1024,
                  bestLoad * 1e9 / count, bestRebuild * 1e9 / count);
    }
  }
  platform::RemoveFile(path);
  return failures == 0 ? 0 : 1;
}
