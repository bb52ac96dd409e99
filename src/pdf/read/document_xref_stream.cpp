// Cross-reference streams: reading a section, and choosing how to decode its
// data. Damaged and oddly written files often declare the wrong predictor or
// row width, so every reading is scored by how many of its in-file entries
// point at an 'N G obj' header, and the best one wins.
#include "pdf/read/document.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_map>

#include "pdf/log/diagnostic_log.h"
#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/stream_decode.h"

namespace {

struct XrefRow {
  std::uint64_t type = 0;    // field 1
  std::uint64_t field2 = 0;
  std::uint32_t field3 = 0;
};

std::uint64_t BigEndian(const std::string& bytes, std::size_t at, std::int32_t width) {
  std::uint64_t value = 0;
  for (std::int32_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Walks the rows of `decoded` range by range, as both the scoring and the
// section reader do. `visit(objectNumber, row)` sees every row that fits;
// returns false when a row of a non-empty range did not fit.
template <typename Visit>
bool WalkRows(const std::string& decoded, std::int32_t w0, std::int32_t w1, std::int32_t w2,
              const XrefRanges& ranges, Visit visit) {
  const std::uint64_t width = static_cast<std::uint64_t>(w0) + static_cast<std::uint64_t>(w1) +
                              static_cast<std::uint64_t>(w2);
  std::uint64_t p = 0;
  for (const auto& [first, count] : ranges) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (p + width > decoded.size()) return false;
      XrefRow row;
      std::size_t at = static_cast<std::size_t>(p);
      row.type = BigEndian(decoded, at, w0);
      row.field2 = BigEndian(decoded, at + static_cast<std::size_t>(w0), w1);
      row.field3 = static_cast<std::uint32_t>(BigEndian(decoded, at + static_cast<std::size_t>(w0 + w1), w2));
      p += width;
      visit(static_cast<std::int64_t>(first) + i, row);
    }
  }
  return true;
}

// Answers "does an 'N G obj' header start here?" for many offsets of one
// file. Runs of white space and of digits already walked are remembered, so
// offsets that fall into one long run do not each walk it again.
class HeaderProbe {
 public:
  explicit HeaderProbe(std::string_view data) : data_(data) {}

  bool HeaderAt(std::int64_t offset) {
    auto known = answers_.find(offset);
    if (known != answers_.end()) return known->second;
    bool ok = Check(static_cast<std::uint64_t>(offset));
    answers_.emplace(offset, ok);
    return ok;
  }

 private:
  bool Check(std::uint64_t p) {
    p = RunEnd(p, false);                   // optional white space
    std::uint64_t q = RunEnd(p, true);      // digits
    if (q == p) return false;
    p = RunEnd(q, false);                   // white space
    if (p == q) return false;
    q = RunEnd(p, true);                    // digits
    if (q == p) return false;
    p = RunEnd(q, false);                   // white space
    if (p == q) return false;
    return data_.size() - p >= 3 && data_.compare(p, 3, "obj") == 0;
  }

  static bool InClass(unsigned char c, bool digits) {
    return digits ? (c >= '0' && c <= '9') : IsPdfWhitespace(c);
  }

  // The end of the run of the class starting at p (p itself when p is not
  // in the class). Runs recorded are maximal to the right, so one that
  // starts at or before p and reaches past it ends where p's run ends.
  std::uint64_t RunEnd(std::uint64_t p, bool digits) {
    if (p >= data_.size() || !InClass(static_cast<unsigned char>(data_[p]), digits)) return p;
    auto after = runs_.upper_bound(p);
    if (after != runs_.begin()) {
      auto known = std::prev(after);
      if (known->second > p) return known->second;
    }
    const std::uint64_t start = p;
    while (p < data_.size() && InClass(static_cast<unsigned char>(data_[p]), digits)) {
      auto known = runs_.find(p);
      if (known != runs_.end()) {
        p = known->second;
        break;
      }
      ++p;
    }
    // Short runs cost little to walk again; only long ones are worth keeping.
    if (p - start >= kRememberedRun) runs_[start] = p;
    return p;
  }

  static constexpr std::uint64_t kRememberedRun = 32;
  std::string_view data_;
  std::map<std::uint64_t, std::uint64_t> runs_;  // run start -> run end, per class by its first byte
  std::unordered_map<std::int64_t, bool> answers_;
};

}  // namespace

std::string PdfDocument::DecodeXrefStream(const PdfObject& stream, std::int32_t w0, std::int32_t w1,
                                          std::int32_t w2, const XrefRanges& ranges) {
  const std::int64_t width = static_cast<std::int64_t>(w0) + w1 + w2;
  if (width <= 0 || w0 < 0 || w1 < 0 || w2 < 0) return {};
  // Only a dictionary written in the stream counts: this runs while the
  // section is loading, before the table a reference would need exists.
  const DecodeParms parms = ReadDecodeParms(stream, DecodeParmsForms::DirectDictionary);
  const std::int32_t declaredColumns = parms.columns >= 1 ? parms.columns : static_cast<std::int32_t>(width);
  const std::int32_t colors = parms.colors >= 1 ? parms.colors : 1;
  const std::int32_t bitsPerComponent = parms.bitsPerComponent >= 1 ? parms.bitsPerComponent : 8;

  // Only the bytes the declared rows can use are inflated: each row takes
  // `width` bytes, and a row-tagged predictor adds at most one byte per
  // predictor row of `columns` bytes.
  std::uint64_t rows = 0;
  for (const auto& range : ranges) rows += range.second > 0 ? static_cast<std::uint64_t>(range.second) : 0;
  const std::uint64_t widest = static_cast<std::uint64_t>(std::max<std::int64_t>(declaredColumns, width));
  const std::string base = UndoFilterPrefix(stream, 2 * rows * static_cast<std::uint64_t>(width) + 2 * (widest + 1));
  if (base.empty()) return {};

  std::vector<std::int32_t> predictors = {parms.predictor};
  for (std::int32_t p : PredictorCandidates()) {
    if (p != parms.predictor) predictors.push_back(p);
  }
  std::vector<std::int32_t> columnCandidates = {declaredColumns};
  if (width != declaredColumns) columnCandidates.push_back(static_cast<std::int32_t>(width));

  HeaderProbe probe(data_);
  const std::int64_t fileSize = static_cast<std::int64_t>(data_.size());
  std::int32_t bestScore = -1;
  std::int32_t chosen = parms.predictor;
  std::int32_t chosenColumns = declaredColumns;
  // One candidate at a time: the winner is decoded again at the end rather
  // than kept beside the next candidate, so the search holds two buffers (the
  // base and one reading), not three.
  for (std::int32_t columns : columnCandidates) {
    for (std::int32_t p : predictors) {
      const std::string candidate = UndoPredictor(base, p, colors, bitsPerComponent, columns);
      std::int32_t score = -1;
      if (!candidate.empty()) {
        if (ranges.empty()) {
          score = 0;
        } else {
          std::int64_t h = 0;
          std::int64_t j = 0;
          const bool fits = WalkRows(candidate, w0, w1, w2, ranges, [&](std::int64_t, const XrefRow& row) {
            if (w0 != 0 && row.type != 1) return;
            ++h;
            if (row.field2 <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) &&
                static_cast<std::int64_t>(row.field2) <= fileSize - 4 &&
                probe.HeaderAt(static_cast<std::int64_t>(row.field2))) {
              ++j;
            }
          });
          if (!fits) {
            score = -1;
          } else {
            score = h == 0 ? 0 : static_cast<std::int32_t>(static_cast<double>(j) * 1000.0 / static_cast<double>(h));
          }
        }
      }
      LogDebugDiagnostic(u"[dbg] xref候选: Predictor=%d Columns=%d 解压=%d字节 得分=%d\n", p, columns,
                         static_cast<std::int32_t>(candidate.size()), score);
      if (score > bestScore) {
        bestScore = score;
        chosen = p;
        chosenColumns = columns;
      }
    }
    if (bestScore >= 1000) break;
  }
  std::string best;
  if (bestScore >= 0) best = UndoPredictor(base, chosen, colors, bitsPerComponent, chosenColumns);
  LogDebugDiagnostic(u"[dbg] xref选用 Predictor=%d（声明=%d, 声明Columns=%d, 行宽=%d）得分=%d\n", chosen,
                     parms.predictor, declaredColumns, static_cast<std::int32_t>(width), bestScore);
  return best;
}

bool PdfDocument::LoadStreamSection(std::int64_t offset, XrefTable& table, std::int32_t depth) {
  PdfObject stream;
  if (!ParseObjectAt(offset, stream) || stream.kind != PdfKind::Stream) return false;
  const PdfDictEntry* w = DictFind(stream, "W");
  const PdfDictEntry* size = DictFind(stream, "Size");
  if (!w || w->value.kind != PdfKind::Array || w->value.items.size() < 3 || !size) return false;
  std::int32_t widths[3];
  for (int i = 0; i < 3; ++i) {
    const PdfObject& item = w->value.items[static_cast<std::size_t>(i)];
    widths[i] = item.kind == PdfKind::Number ? TruncateTo32(item.number) : 0;
  }
  // A negative width, or a row wider than 2^31 bytes, cannot describe a
  // table; fields wider than 8 bytes keep their low 64 bits.
  for (std::int32_t v : widths) {
    if (v < 0) return false;
  }
  const std::int64_t width = static_cast<std::int64_t>(widths[0]) + widths[1] + widths[2];
  if (width <= 0 || width > std::numeric_limits<std::int32_t>::max()) return false;

  XrefRanges ranges;
  const PdfDictEntry* index = DictFind(stream, "Index");
  if (index && index->value.kind == PdfKind::Array && index->value.items.size() >= 2) {
    const auto& items = index->value.items;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
      ranges.emplace_back(items[i].kind == PdfKind::Number ? TruncateTo32(items[i].number) : 0,
                          items[i + 1].kind == PdfKind::Number ? TruncateTo32(items[i + 1].number) : 0);
    }
  } else {
    ranges.emplace_back(0, size->value.kind == PdfKind::Number ? TruncateTo32(size->value.number) : 0);
  }

  ClampXrefRows(ranges);
  {
    // Freed before the older sections load: a chain of sections must not
    // hold every one's decoded data at once.
    const std::string decoded = DecodeXrefStream(stream, widths[0], widths[1], widths[2], ranges);
    if (decoded.empty()) return false;
    WalkRows(decoded, widths[0], widths[1], widths[2], ranges, [&](std::int64_t num, const XrefRow& row) {
    if (num < std::numeric_limits<std::int32_t>::min() || num > std::numeric_limits<std::int32_t>::max()) {
      return;
    }
    const std::int32_t n = static_cast<std::int32_t>(num);
    if (widths[0] == 0 || row.type == 1) {
      table.emplace(n, XrefEntry{1, static_cast<std::int64_t>(row.field2), static_cast<std::int32_t>(row.field3)});
    } else if (row.type == 2) {
      table.emplace(n, XrefEntry{2, static_cast<std::int64_t>(row.field2), static_cast<std::int32_t>(row.field3)});
    }
    });
  }
  KeepTrailer(stream);
  // Only the dictionary is needed from here on: the raw data goes too.
  stream.streamData = std::string();
  return FollowPrev(stream, table, depth);
}

void PdfDocument::ClampXrefRows(XrefRanges& ranges) {
  std::uint64_t declared = 0;
  for (const auto& range : ranges) declared += range.second > 0 ? static_cast<std::uint64_t>(range.second) : 0;
  if (declared <= xrefRowsLeft_) {
    xrefRowsLeft_ -= declared;
    return;
  }
  const std::uint64_t allowed = xrefRowsLeft_;
  for (auto& range : ranges) {
    if (range.second <= 0) continue;
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(range.second), xrefRowsLeft_);
    range.second = static_cast<std::int32_t>(count);
    xrefRowsLeft_ -= count;
  }
  LogDiagnostic(u"[PdfMerger] 交叉引用流声明的条目数 %lld 超出文件所能容纳，只读取 %lld 条\n",
                static_cast<std::int64_t>(declared), static_cast<std::int64_t>(allowed));
}
