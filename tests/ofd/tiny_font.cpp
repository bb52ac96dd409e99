/*
 * Assembles font files byte by byte, with numbers stored high byte first. TinyFontTables fills a
 * map from tag to table bytes, MakeCidKeyedCff may then swap the outlines in that map, and
 * SfntFile or CollectionFile turns finished maps into a file. Any change to a table has to come
 * before that last step, because Directory derives checksums, offsets and lengths from the bytes
 * it is given. The map carries all the state; nothing is kept between calls.
 */
#include "ofd/tiny_font.h"

#include <algorithm>

namespace fonttest {
namespace {

// Keeps the low 16 bits and drops the rest, so callers may pass negative values that have wrapped
// around.
void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v >> 16);
  Put16(s, v & 0xFFFF);
}

// Adds the table up as big-endian 32-bit words, wrapping at 2^32. A tail shorter than a word
// counts as if followed by zeros: 5 bytes are summed as 8. The casts to uint8_t stop bytes from
// 0x80 up being sign-extended into the higher bits.
std::uint32_t Checksum(const std::string& table) {
  std::string padded = table;
  padded.resize((padded.size() + 3) & ~std::size_t(3), '\0');
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < padded.size(); i += 4)
    sum += (std::uint32_t(std::uint8_t(padded[i])) << 24) | (std::uint32_t(std::uint8_t(padded[i + 1])) << 16) |
           (std::uint32_t(std::uint8_t(padded[i + 2])) << 8) | std::uint32_t(std::uint8_t(padded[i + 3]));
  return sum;
}

std::string Cmap(const std::vector<TinyGlyph>& glyphs) {
  std::vector<std::pair<char32_t, std::uint16_t>> map;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].character != 0) map.push_back({glyphs[i].character, static_cast<std::uint16_t>(i + 1)});
  // Both subtable formats need their characters in ascending order, as readers search them by
  // halves.
  std::sort(map.begin(), map.end());
  // Format 4: one segment per BMP character, then the closing segment.
  std::vector<std::pair<char32_t, std::uint16_t>> bmp;
  // 0xFFFF itself is left out because the closing segment takes it.
  for (auto& m : map)
    if (m.first < 0xFFFF) bmp.push_back(m);
  // The search fields rest on the largest power of two within the segment count. Four characters
  // make 5 segments, so power is 4 and log 2, and the header gets 10, 8, 2 and 2.
  std::uint32_t segments = static_cast<std::uint32_t>(bmp.size() + 1), power = 1, log = 0;
  while (power * 2 <= segments) { power *= 2; ++log; }
  std::string f4;
  // The length is 14 header bytes, 2 of padding between the end and start codes, and four 2-byte
  // arrays, hence 8 per segment.
  Put16(f4, 4); Put16(f4, 16 + segments * 8); Put16(f4, 0);
  Put16(f4, segments * 2); Put16(f4, power * 2); Put16(f4, log); Put16(f4, segments * 2 - power * 2);
  for (auto& m : bmp) Put16(f4, m.first);
  Put16(f4, 0xFFFF);
  Put16(f4, 0);
  for (auto& m : bmp) Put16(f4, m.first);
  Put16(f4, 0xFFFF);
  // A glyph id is the character plus this delta, modulo 65536. For 'A' (0x41) as glyph 1 the delta
  // is 0xFFC0, and 0x41 + 0xFFC0 wraps to 1. The closing segment's delta of 1 takes 0xFFFF to
  // glyph 0 in the same way.
  for (auto& m : bmp) Put16(f4, (m.second - m.first) & 0xFFFF);
  Put16(f4, 1);
  for (std::uint32_t i = 0; i < segments; ++i) Put16(f4, 0);
  // Format 12: every character.
  std::string f12;
  Put16(f12, 12); Put16(f12, 0); Put32(f12, 16 + 12 * static_cast<std::uint32_t>(map.size())); Put32(f12, 0);
  Put32(f12, static_cast<std::uint32_t>(map.size()));
  for (auto& m : map) { Put32(f12, m.first); Put32(f12, m.first); Put32(f12, m.second); }
  std::string cmap;
  // The cmap header takes 4 bytes and its two records 8 each, so the format 4 subtable starts at
  // 20 and format 12 right behind it.
  Put16(cmap, 0); Put16(cmap, 2);
  Put16(cmap, 3); Put16(cmap, 1); Put32(cmap, 20);
  Put16(cmap, 3); Put16(cmap, 10); Put32(cmap, 20 + static_cast<std::uint32_t>(f4.size()));
  return cmap + f4 + f12;
}

}  // namespace

Tables TinyFontTables(const std::vector<TinyGlyph>& glyphs, const std::string& postScriptName, bool cmap) {
  const std::uint32_t count = static_cast<std::uint32_t>(glyphs.size() + 1);
  Tables t;
  std::string& head = t["head"];
  Put32(head, 0x00010000); Put32(head, 0x00010000); Put32(head, 0); Put32(head, 0x5F0F3CF5);
  Put16(head, 0x000B); Put16(head, 2048);
  for (int i = 0; i < 4; ++i) Put32(head, 0);  // created, modified
  Put16(head, 0); Put16(head, 0); Put16(head, 2048); Put16(head, 2048);  // bounding box
  // The 1 before the last field selects 32-bit loca offsets and has to agree with the Put32 calls
  // that fill loca.
  Put16(head, 0); Put16(head, 8); Put16(head, 2); Put16(head, 1); Put16(head, 0);

  std::string& hhea = t["hhea"];
  Put32(hhea, 0x00010000); Put16(hhea, 1800); Put16(hhea, 0xFFFF & -400); Put16(hhea, 0);
  Put16(hhea, 2048); Put16(hhea, 0); Put16(hhea, 0); Put16(hhea, 2048); Put16(hhea, 1); Put16(hhea, 0);
  for (int i = 0; i < 6; ++i) Put16(hhea, 0);
  // With as many metrics as glyphs, hmtx holds a full advance and side bearing pair for each
  // glyph.
  Put16(hhea, count);

  std::string& maxp = t["maxp"];
  Put32(maxp, 0x00010000); Put16(maxp, count); Put16(maxp, 4); Put16(maxp, 1);
  Put16(maxp, 0); Put16(maxp, 0); Put16(maxp, 2);
  for (int i = 0; i < 8; ++i) Put16(maxp, 0);

  // Glyph i is a square i * 100 units wide: each glyph's ink differs.
  std::string& hmtx = t["hmtx"];
  std::string& glyf = t["glyf"];
  std::string& loca = t["loca"];
  for (std::uint32_t i = 0; i < count; ++i) {
    Put16(hmtx, i == 0 ? 1024 : glyphs[i - 1].advance);
    Put16(hmtx, 100);
    // The offset is taken before the glyph is appended. Glyphs are 34 bytes long, so the entries
    // run 0, 34, 68; the extra entry after the loop marks where the last one ends.
    Put32(loca, static_cast<std::uint32_t>(glyf.size()));
    // The side is 200 + 100 * i: 200 for glyph 0, 500 for glyph 3.
    std::int16_t side = static_cast<std::int16_t>(200 + i * 100);
    Put16(glyf, 1); Put16(glyf, 100); Put16(glyf, 0); Put16(glyf, 100 + side); Put16(glyf, side);
    Put16(glyf, 3); Put16(glyf, 0);
    for (int k = 0; k < 4; ++k) glyf += '\x01';  // on curve, long coordinates
    // Coordinates are steps from the previous point, all x before all y. With side 300 the corners
    // are (100,0), (400,0), (400,300) and (100,300).
    for (std::int16_t dx : {std::int16_t(100), side, std::int16_t(0), std::int16_t(-side)}) Put16(glyf, dx & 0xFFFF);
    for (std::int16_t dy : {std::int16_t(0), std::int16_t(0), side, std::int16_t(0)}) Put16(glyf, dy & 0xFFFF);
  }
  Put32(loca, static_cast<std::uint32_t>(glyf.size()));

  std::string& post = t["post"];
  Put32(post, 0x00030000);
  for (int i = 0; i < 7; ++i) Put32(post, 0);

  std::string& name = t["name"];
  // The string storage starts at 18: a 6-byte header plus one 12-byte record. Name id 6 is the
  // PostScript name, stored as UTF-16, which is why its length is doubled.
  Put16(name, 0); Put16(name, 1); Put16(name, 18);
  Put16(name, 3); Put16(name, 1); Put16(name, 0x409); Put16(name, 6);
  Put16(name, static_cast<std::uint32_t>(postScriptName.size() * 2)); Put16(name, 0);
  for (char c : postScriptName) Put16(name, static_cast<unsigned char>(c));

  if (cmap) t["cmap"] = Cmap(glyphs);
  return t;
}

void MakeCidKeyedCff(Tables& tables, const std::vector<std::uint16_t>& cids) {
  tables.erase("glyf");
  tables.erase("loca");
  std::string cff("\x01\x00\x04\x01", 4);  // header
  cff += std::string("\x00\x01\x01\x01\x02X", 6);            // Name INDEX: "X"
  // Top DICT: ROS 0 0 0, then charset at 30 (the bytes after the two empty
  // INDEXes that follow).
  std::string top = "\x8B\x8B\x8B\x0C\x1E\x1D";
  // Charset offset 30 is header 4, Name INDEX 6, Top DICT INDEX 16 and two empty INDEXes of 2
  // each. The integer form used has a fixed width, so its value does not alter the DICT's size;
  // any change to the parts before the charset must be matched here.
  Put32(top, 30);
  top += '\x0F';
  cff += std::string("\x00\x01\x01\x01", 4);
  cff += static_cast<char>(1 + top.size());
  cff += top;
  cff += std::string("\x00\x00\x00\x00", 4);  // String and Global Subr INDEXes, empty
  cff += '\x00';                                 // charset format 0
  // Format 0 lists no entry for glyph 0, so the first CID belongs to glyph 1.
  for (std::uint16_t cid : cids) Put16(cff, cid);
  tables["CFF "] = cff;
}

namespace {

// Appends the table directory of `tables` placed from `at` on; returns the
// tables' bytes to put there.
std::string Directory(std::string& out, const Tables& tables, std::size_t at) {
  Put32(out, 0x00010000);
  std::uint32_t n = static_cast<std::uint32_t>(tables.size()), power = 1, log = 0;
  while (power * 2 <= n) { power *= 2; ++log; }
  // Nine tables give power 8 and log 3, hence 128, 3 and 16 after the count.
  Put16(out, n); Put16(out, power * 16); Put16(out, log); Put16(out, n * 16 - power * 16);
  std::string data;
  // The map iterates in tag order, which the directory needs for its binary search.
  for (const auto& [tag, bytes] : tables) {
    out += tag;
    Put32(out, Checksum(bytes));
    Put32(out, static_cast<std::uint32_t>(at + data.size()));
    Put32(out, static_cast<std::uint32_t>(bytes.size()));
    data += bytes;
    // Padding starts the next table on a 4-byte boundary; the recorded length leaves it out.
    data.resize((data.size() + 3) & ~std::size_t(3), '\0');
  }
  return data;
}

}  // namespace

std::string SfntFile(const Tables& tables) {
  std::string out;
  std::string data = Directory(out, tables, 12 + 16 * tables.size());
  return out + data;
}

std::string CollectionFile(const std::vector<Tables>& faces) {
  std::string out = "ttcf";
  Put32(out, 0x00010000);
  Put32(out, static_cast<std::uint32_t>(faces.size()));
  // Offsets count from the start of the file, so the directories' places are settled first. Two
  // faces of 9 tables put them at 20 and 176, and table data starts at 332, the value `at` holds
  // after the loop.
  std::size_t at = 12 + 4 * faces.size();
  std::vector<std::size_t> directories;
  for (const Tables& face : faces) {
    directories.push_back(at);
    at += 12 + 16 * face.size();
  }
  for (std::size_t d : directories) Put32(out, static_cast<std::uint32_t>(d));
  std::string data;
  for (const Tables& face : faces) data += Directory(out, face, at + data.size());
  return out + data;
}

}  // namespace fonttest
