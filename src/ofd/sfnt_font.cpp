/*
 * Reads from a TrueType or OpenType font, or one face of a collection, what is needed to measure
 * and embed it: metrics, style, PostScript name, character map and CIDs. Open resets the object,
 * locates the face's table directory, checks the required tables and stores the results; GlyphOf,
 * CidOf and Advance then answer from these, so a successful Open has to come first. Reads past the
 * end yield zero, so a short table leads to zeros or missing glyphs. ExtractSfntFace works on raw
 * bytes alone and copies one face of a collection into a font file of its own.
 */
#include "ofd/sfnt_font.h"

#include <algorithm>

namespace {

// Packs the letters as U32 reads them from a file, so "head" is 0x68656164. The parameter type
// admits only four characters, hence the space in "CFF ".
std::uint32_t Tag(const char (&name)[5]) {
  return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
         (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

// Big-endian reads that give 0 past the end, so a short table reads as zeros
// instead of out of bounds.
std::uint32_t U8(std::string_view b, std::size_t at) { return at < b.size() ? std::uint8_t(b[at]) : 0; }
std::uint32_t U16(std::string_view b, std::size_t at) { return (U8(b, at) << 8) | U8(b, at + 1); }
// The narrowing brings back the sign: 0xFF38 reads as -200.
std::int32_t S16(std::string_view b, std::size_t at) { return std::int16_t(std::uint16_t(U16(b, at))); }
std::uint32_t U32(std::string_view b, std::size_t at) { return (U16(b, at) << 16) | U16(b, at + 2); }

std::string_view Slice(std::string_view b, std::size_t at, std::size_t size) {
  // Testing at first keeps the subtraction from wrapping. A range that does not fit entirely gives
  // an empty view, never a shortened one.
  if (at > b.size() || size > b.size() - at) return {};
  return b.substr(at, size);
}

// A PostScript name keeps only the characters PDF names and PostScript allow.
std::string CleanName(std::string_view raw) {
  // "My Font(1)" becomes "MyFont1"; the result ends at 63 characters and may be empty.
  std::string name;
  for (char c : raw) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u > 32 && u < 127 && std::string_view("[](){}<>/%#").find(c) == std::string_view::npos) name += c;
    if (name.size() == 63) break;
  }
  return name;
}

}  // namespace

// Walks the directory's 16-byte records: tag, checksum, offset, length. Offsets count from the
// start of the file, in a collection too, not from the face's directory. An absent table and one
// that runs past the end both come back empty, so callers need a single test.
std::string_view SfntFont::Table(std::uint32_t tag) const {
  std::uint32_t count = U16(bytes_, directory_ + 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t entry = directory_ + 12 + std::size_t(i) * 16;
    if (entry + 16 > bytes_.size()) break;
    if (U32(bytes_, entry) == tag) return Slice(bytes_, U32(bytes_, entry + 8), U32(bytes_, entry + 12));
  }
  return {};
}

std::string_view SfntFont::cffTable() const { return Table(Tag("CFF ")); }

bool SfntFont::Open(std::string_view bytes, std::uint32_t faceIndex) {
  *this = SfntFont();
  bytes_ = bytes;
  // A collection has its face count at byte 8 and one directory offset per face from byte 12, so
  // that of face 2 is at byte 20. A file with a single font accepts face 0 only.
  if (U32(bytes, 0) == Tag("ttcf")) {
    collection_ = true;
    if (faceIndex >= U32(bytes, 8)) return false;
    directory_ = U32(bytes, 12 + std::size_t(faceIndex) * 4);
  } else if (faceIndex != 0) {
    return false;
  }
  std::uint32_t version = U32(bytes, directory_);
  if (version != 0x00010000 && version != Tag("OTTO") && version != Tag("true")) return false;

  std::string_view head = Table(Tag("head")), hhea = Table(Tag("hhea")), maxp = Table(Tag("maxp"));
  hmtx_ = Table(Tag("hmtx"));
  cff_ = !Table(Tag("CFF ")).empty();
  // Programs cut down by document producers may lack the horizontal metrics:
  // their glyphs are then one em wide (the document places them anyway).
  if (head.size() < 54 || maxp.size() < 6) return false;
  // Outlines must be there in one form or the other, CFF or glyf.
  if (!cff_ && Table(Tag("glyf")).empty()) return false;
  unitsPerEm_ = U16(head, 18);
  // This also keeps zero out of the division that sets the scale below.
  if (unitsPerEm_ < 16) return false;
  glyphCount_ = static_cast<std::uint16_t>(U16(maxp, 4));
  // The count claimed by hhea is cut to the four-byte records hmtx really holds, so Advance stays
  // inside the table. Without either table it is 0, and Advance answers 1000.
  metricCount_ = static_cast<std::uint16_t>(std::min<std::size_t>(U16(hhea, 34), hmtx_.size() / 4));
  if (glyphCount_ == 0) return false;

  // Measures become thousandths of an em: in a font of 2048 units, 1536 becomes 750.
  double scale = 1000.0 / unitsPerEm_;
  for (int i = 0; i < 4; ++i) bbox_[i] = S16(head, 36 + i * 2) * scale;
  std::uint32_t macStyle = U16(head, 44);
  bold_ = macStyle & 1;
  italic_ = macStyle & 2;
  // Without hhea the top and bottom of the bounding box stand in.
  ascent_ = hhea.empty() ? bbox_[3] : S16(hhea, 4) * scale;
  descent_ = hhea.empty() ? bbox_[1] : S16(hhea, 6) * scale;
  // Ascent serves as the cap height unless an OS/2 table of version 2 or later supplies one.
  capHeight_ = ascent_;
  std::string_view os2 = Table(Tag("OS/2"));
  if (os2.size() >= 78) {
    std::uint32_t selection = U16(os2, 62);
    // Any one sign is enough for bold: the head style bit, the OS/2 selection bit or a weight of
    // 600 and up.
    bold_ = bold_ || (selection & 0x20) || U16(os2, 4) >= 600;
    italic_ = italic_ || (selection & 1);
    if (U16(os2, 0) >= 2 && os2.size() >= 90) capHeight_ = S16(os2, 88) * scale;
  }
  std::string_view post = Table(Tag("post"));
  if (post.size() >= 16) {
    // The angle is a signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
    italicAngle_ = static_cast<std::int32_t>(U32(post, 4)) / 65536.0;
    fixedPitch_ = U32(post, 12) != 0;
  }
  ReadCmap(Table(Tag("cmap")));
  ReadName(Table(Tag("name")));
  // This needs glyphCount_, which bounds the list of CIDs, so it has to come after maxp was read.
  if (cff_) ReadCidCharset(Table(Tag("CFF ")));
  return true;
}

void SfntFont::ReadCmap(std::string_view cmap) {
  // Preference: full Unicode, then BMP Unicode, then a symbol font's table.
  int best = 0;
  std::uint32_t count = U16(cmap, 2);
  for (std::uint32_t i = 0; i < count && i < 256; ++i) {
    std::uint32_t platformId = U16(cmap, 4 + i * 8), encoding = U16(cmap, 6 + i * 8);
    // The offset is clamped because substr throws when it starts beyond the end.
    std::string_view sub = cmap.substr(std::min<std::size_t>(cmap.size(), U32(cmap, 8 + i * 8)));
    std::uint32_t format = U16(sub, 0);
    // Format 12 keeps a 32-bit length at byte 4, the other accepted formats a 16-bit one at byte
    // 2.
    std::size_t length = format == 12 ? U32(sub, 4) : U16(sub, 2);
    if (format != 0 && format != 4 && format != 6 && format != 12) continue;
    // A subtable whose stated length runs past the table comes back empty and is passed over.
    sub = Slice(sub, 0, length);
    if (sub.empty()) continue;
    int rank = 0;
    if (format == 12 && (platformId == 0 || (platformId == 3 && encoding == 10))) rank = 5;
    else if (platformId == 0 || (platformId == 3 && encoding == 1)) rank = 4;
    else if (platformId == 3 && encoding == 0) rank = 3;
    else if (platformId == 1 && encoding == 0) rank = 1;
    // Among equal ranks the first subtable wins; rank 0 is never chosen.
    if (rank > best) {
      best = rank;
      cmap_ = sub;
      cmapFormat_ = static_cast<std::uint16_t>(format);
      symbol_ = rank == 3;
    }
  }
}

void SfntFont::ReadName(std::string_view name) {
  std::uint32_t count = U16(name, 2), strings = U16(name, 4);
  for (std::uint32_t i = 0; i < count && postScriptName_.empty(); ++i) {
    std::size_t record = 6 + std::size_t(i) * 12;
    // Name id 6 is the PostScript name. The loop goes on to later records when cleaning leaves
    // nothing.
    if (U16(name, record + 6) != 6) continue;
    std::string_view text = Slice(name, strings + U16(name, record + 10), U16(name, record + 8));
    bool wide = U16(name, record) == 0 || U16(name, record) == 3;
    std::string raw;
    // Platforms 0 and 3 store two bytes per character, high byte first. Taking every second byte
    // from index 1 keeps the low ones, so 00 41 00 42 reads "AB".
    for (std::size_t k = wide ? 1 : 0; k < text.size(); k += wide ? 2 : 1) raw += text[k];
    postScriptName_ = CleanName(raw);
  }
}

namespace {

// One INDEX of a CFF table at `at`: its first item, and where it ends.
bool CffIndex(std::string_view cff, std::size_t at, std::string_view& first, std::size_t& end) {
  std::uint32_t count = U16(cff, at), size = U8(cff, at + 2);
  // An empty INDEX consists of its two count bytes alone, without an offset size.
  if (count == 0) {
    end = at + 2;
    first = {};
    return at + 2 <= cff.size();
  }
  if (size < 1 || size > 4) return false;
  auto offset = [&](std::uint32_t i) {
    std::uint32_t v = 0;
    for (std::uint32_t k = 0; k < size; ++k) v = (v << 8) | U8(cff, at + 3 + i * size + k);
    return std::size_t(v);
  };
  // Offsets count from the byte before the data, hence the - 1. With one item, one-byte offsets
  // and at = 4, the offsets are bytes 7 and 8, base is 8, and offset 1 points at byte 9.
  std::size_t base = at + 3 + std::size_t(count + 1) * size - 1;
  end = base + offset(count);
  if (end > cff.size() || offset(0) < 1 || offset(1) < offset(0)) return false;
  first = Slice(cff, base + offset(0), offset(1) - offset(0));
  return first.size() == offset(1) - offset(0);
}

}  // namespace

// A CID-keyed program (its Top DICT has ROS) names glyphs by CID through its
// charset; a PDF reader selects by CID, so the code written must be the CID.
void SfntFont::ReadCidCharset(std::string_view cff) {
  std::string_view names, top;
  std::size_t end = 0;
  // The header's size is in byte 2; the Name INDEX starts there and the Top DICT INDEX right
  // behind it.
  if (!CffIndex(cff, U8(cff, 2), names, end) || !CffIndex(cff, end, top, end)) return;
  bool cidKeyed = false;
  std::int64_t charset = 0, operand = 0;
  // In a DICT the operands precede their operator, so remembering the last one suffices for
  // charset (15). Each number form must advance i by its exact length, or operand bytes would be
  // taken for operators. Escape 12 30 is ROS.
  for (std::size_t i = 0; i < top.size();) {
    std::uint32_t b = U8(top, i);
    if (b == 12) {
      if (U8(top, i + 1) == 30) cidKeyed = true;
      i += 2;
    } else if (b <= 21) {
      if (b == 15) charset = operand;
      ++i;
    } else if (b == 28) {
      operand = S16(top, i + 1);
      i += 3;
    } else if (b == 29) {
      operand = static_cast<std::int32_t>(U32(top, i + 1));
      i += 5;
    } else if (b == 30) {  // a real number: nibbles up to an 0xF
      for (++i; i < top.size() && (U8(top, i) & 0x0F) != 0x0F && (U8(top, i) >> 4) != 0x0F; ++i) {
      }
      ++i;
      // A real number cannot be an offset, so it counts as 0.
      operand = 0;
    } else if (b >= 32 && b <= 246) {
      // One-byte numbers centre on 139: byte 139 is 0, 140 is 1. The two-byte forms carry on from
      // there, 247 0 being 108 and 251 0 being -108.
      operand = std::int64_t(b) - 139;
      ++i;
    } else if (b >= 247 && b <= 250) {
      operand = (std::int64_t(b) - 247) * 256 + U8(top, i + 1) + 108;
      i += 2;
    } else if (b >= 251 && b <= 254) {
      operand = -(std::int64_t(b) - 251) * 256 - U8(top, i + 1) - 108;
      i += 2;
    } else {
      ++i;
    }
  }
  // Charset values 0 to 2 name predefined charsets, not offsets. Leaving cids_ empty makes CidOf
  // return the glyph id itself.
  if (!cidKeyed || charset <= 2 || std::size_t(charset) >= cff.size()) return;
  std::size_t at = static_cast<std::size_t>(charset) + 1;
  std::uint32_t format = U8(cff, at - 1);
  // The charset leaves out glyph 0, whose CID is 0, so the list begins with it.
  std::vector<std::uint16_t> cids(1, 0);
  while (cids.size() < glyphCount_ && at < cff.size()) {
    if (format == 0) {
      cids.push_back(static_cast<std::uint16_t>(U16(cff, at)));
      at += 2;
    } else if (format == 1 || format == 2) {
      // A range covers its first CID and left more: first 10 with left 3 stands for 10, 11, 12 and
      // 13.
      std::uint32_t first = U16(cff, at), left = format == 1 ? U8(cff, at + 2) : U16(cff, at + 2);
      at += format == 1 ? 3 : 4;
      for (std::uint32_t k = 0; k <= left && cids.size() < glyphCount_; ++k)
        cids.push_back(static_cast<std::uint16_t>(first + k));
    } else {
      return;
    }
  }
  cids_ = std::move(cids);
}

std::uint16_t SfntFont::CidOf(std::uint16_t glyph) const {
  if (cids_.empty()) return glyph;
  // A glyph the charset did not reach gets CID 0.
  return glyph < cids_.size() ? cids_[glyph] : 0;
}

// Returns 0 for a character the font lacks. In a symbol font a miss below U+0100 is tried again in
// the private area, 0x41 as 0xF041; the raised code fails that same test, so the retry happens
// once.
std::uint16_t SfntFont::GlyphOf(char32_t character) const {
  std::string_view t = cmap_;
  std::uint32_t c = character, glyph = 0;
  switch (cmapFormat_) {
    case 0:
      glyph = c < 256 ? U8(t, 6 + c) : 0;
      break;
    case 6: {
      std::uint32_t first = U16(t, 6), count = U16(t, 8);
      // c >= first is tested first, since the unsigned c - first would wrap otherwise.
      glyph = c >= first && c - first < count ? U16(t, 10 + (c - first) * 2) : 0;
      break;
    }
    case 4: {
      if (c > 0xFFFF) break;
      // The table stores twice the segment count.
      std::uint32_t segments = U16(t, 6) / 2;
      // Binary search over the segments' end codes.
      std::uint32_t lo = 0, hi = segments;
      // Finds the first segment ending at or after c, which relies on ascending end codes; whether
      // c has reached its start is checked below.
      while (lo < hi) {
        std::uint32_t mid = (lo + hi) / 2;
        if (U16(t, 14 + mid * 2) < c) lo = mid + 1; else hi = mid;
      }
      if (lo == segments) break;
      // The end codes from byte 14 are followed by two unused bytes, then the starts, deltas and
      // range offsets, equally long. With 3 segments and lo = 1 the three positions are 24, 30 and
      // 36.
      std::size_t startAt = 16 + segments * 2 + lo * 2, deltaAt = startAt + segments * 2,
                  rangeAt = deltaAt + segments * 2;
      std::uint32_t start = U16(t, startAt), range = U16(t, rangeAt);
      if (c < start) break;
      if (range == 0) {
        // The delta is added modulo 65536, which lets it act as negative: 0x41 + 0xFFC3 gives
        // glyph 4.
        glyph = (c + U16(t, deltaAt)) & 0xFFFF;
      } else {
        // The range offset counts in bytes from its own position in the table. A 0 found there
        // means no glyph, so the delta is not added to it.
        glyph = U16(t, rangeAt + range + (c - start) * 2);
        if (glyph != 0) glyph = (glyph + U16(t, deltaAt)) & 0xFFFF;
      }
      break;
    }
    case 12: {
      // The stated group count is cut to what the table's size could hold, which keeps the search
      // and its offsets within reason.
      std::uint32_t groups = std::min<std::uint32_t>(U32(t, 12), static_cast<std::uint32_t>(t.size() / 12));
      std::uint32_t lo = 0, hi = groups;
      while (lo < hi) {
        std::uint32_t mid = (lo + hi) / 2;
        if (U32(t, 16 + std::size_t(mid) * 12 + 4) < c) lo = mid + 1; else hi = mid;
      }
      if (lo < groups && U32(t, 16 + std::size_t(lo) * 12) <= c)
        glyph = U32(t, 16 + std::size_t(lo) * 12 + 8) + (c - U32(t, 16 + std::size_t(lo) * 12));
      break;
    }
  }
  // A symbol font's table holds its characters at U+F000 and up.
  if (glyph == 0 && symbol_ && c < 0x100) return GlyphOf(0xF000 + c);
  // An id beyond the font's glyph count is treated as missing.
  return glyph < glyphCount_ ? static_cast<std::uint16_t>(glyph) : 0;
}

double SfntFont::Advance(std::uint16_t glyph) const {
  if (metricCount_ == 0) return 1000;
  // Glyphs after the last full record share its advance, as fixed-pitch fonts rely on: with 3
  // records, glyph 10 uses record 2.
  std::size_t index = std::min<std::size_t>(glyph, metricCount_ - 1u);
  return U16(hmtx_, index * 4) * 1000.0 / unitsPerEm_;
}

// Returns an empty string when the bytes are no collection, the index is too high, or the
// directory or one of its tables does not fit in the file.
std::string ExtractSfntFace(std::string_view bytes, std::uint32_t faceIndex) {
  if (U32(bytes, 0) != Tag("ttcf") || faceIndex >= U32(bytes, 8)) return {};
  std::size_t directory = U32(bytes, 12 + std::size_t(faceIndex) * 4);
  std::uint32_t count = U16(bytes, directory + 4);
  if (count == 0 || directory + 12 + std::size_t(count) * 16 > bytes.size()) return {};
  // The twelve header bytes can be copied as they are, because they depend only on the version and
  // the table count, and neither changes.
  std::string out(bytes.substr(directory, 12));
  std::string tables;
  // The table data begins after the header and all records: with 10 tables, at byte 172. Tables
  // are gathered apart because each record needs its table's final offset.
  std::size_t start = 12 + std::size_t(count) * 16;
  auto put32 = [](std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t entry = directory + 12 + std::size_t(i) * 16;
    std::uint32_t length = U32(bytes, entry + 12);
    std::string_view table = Slice(bytes, U32(bytes, entry + 8), length);
    if (table.size() != length) return {};
    out.append(bytes.substr(entry, 8));  // tag and checksum
    put32(out, static_cast<std::uint32_t>(start + tables.size()));
    put32(out, length);
    tables.append(table);
    // Pads with zeros to a multiple of four, so 5 bytes take up 8 and the next table starts
    // aligned. The record keeps the unpadded length.
    tables.resize((tables.size() + 3) & ~std::size_t(3), '\0');
  }
  return out + tables;
}
