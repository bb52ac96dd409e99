/*
 * Builds the PDF objects of a Type0 font and serializes each under its object number. One path
 * embeds a font program, with a CID font, descriptor, widths and ToUnicode map made from an
 * EmbeddedFontPlan; the other names the standard STSong-Light font and embeds no program. Both
 * draw their object numbers before writing anything, because the objects refer to one another by
 * number. Small builders assemble the values, and Emit turns each into bytes and appends it to the
 * caller's vector, the Type0 font first.
 */
#include "ofd/pdf_font_objects.h"

#include <zlib.h>

#include <cmath>
#include <utility>

#include "ofd/sfnt_font.h"
#include "pdf/merge/serializer.h"
#include "pdf/read/object.h"

namespace {

PdfObject Dict(std::vector<std::pair<const char*, PdfObject>> entries) {
  PdfObject dict;
  dict.kind = PdfKind::Dictionary;
  for (auto& [key, value] : entries) dict.entries.push_back({key, std::move(value)});
  return dict;
}

PdfObject Array(std::vector<PdfObject> items) {
  PdfObject array;
  array.kind = PdfKind::Array;
  array.items = std::move(items);
  return array;
}

PdfObject Text(std::string bytes) {
  PdfObject text;
  text.kind = PdfKind::String;
  text.text = std::move(bytes);
  return text;
}

// Halves go away from zero: 499.5 becomes 500 and -0.5 becomes -1.
PdfObject Round(double value) { return MakeNumber(std::round(value)); }

// A deflated stream with `extra` entries before its /Filter and /Length.
PdfObject Stream(std::string_view data, std::vector<std::pair<const char*, PdfObject>> extra = {}) {
  // compressBound gives the worst case for this input, so the buffer has room even for data that
  // does not shrink. compress2 then replaces size with the bytes really used.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 6);
  packed.resize(size);
  PdfObject stream = Dict(std::move(extra));
  // A stream is its dictionary under another kind, so the entries already collected stay in place.
  stream.kind = PdfKind::Stream;
  stream.entries.push_back({"Filter", MakeName("FlateDecode")});
  // The length must be read before packed is moved into the stream data on the next line.
  stream.entries.push_back({"Length", MakeNumber(static_cast<double>(packed.size()))});
  stream.streamData = StreamBytes(std::move(packed));
  return stream;
}

void Emit(std::int32_t number, const PdfObject& value, std::vector<PdfFontObject>& out) {
  PdfFontObject object;
  object.number = number;
  SerializePdfValue(object.body, value);
  out.push_back(std::move(object));
}

// Each unit becomes four digits, highest first, so U+4E2D is written <4E2D>.
void AppendHex(std::string& out, std::u16string_view units) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += '<';
  for (char16_t unit : units)
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 15];
  out += '>';
}

std::u16string Utf16(std::u32string_view text) {
  std::u16string units;
  for (char32_t c : text) {
    // Characters beyond the BMP become a surrogate pair: U+20000 less 0x10000 is 0x10000, whose
    // upper ten bits give D840 and lower ten DC00. Values above U+10FFFF are dropped.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    }
  }
  return units;
}

// A ToUnicode CMap over codes given as UTF-16 units (one unit for a glyph id).
std::string ToUnicodeCMap(const std::vector<std::pair<std::u16string, std::u32string>>& pairs, bool utf16Codes) {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n";
  // Glyph codes are always two bytes. UTF-16 codes take four bytes for a surrogate pair, so the
  // high surrogates are left out of the two-byte ranges; otherwise a reader could split a pair
  // into two codes.
  cmap += utf16Codes ? "3 begincodespacerange\n<0000> <D7FF>\n<D800DC00> <DBFFDFFF>\n<E000> <FFFF>\n"
                     : "1 begincodespacerange\n<0000> <FFFF>\n";
  cmap += "endcodespacerange\n";
  // Codes without text are removed first, because the count before each beginbfchar must equal the
  // lines that follow it.
  std::vector<std::pair<std::u16string, std::u32string>> kept;
  for (const auto& pair : pairs)
    if (!pair.second.empty()) kept.push_back(pair);
  // A CMap block may hold at most 100 entries, so 250 pairs are written as blocks of 100, 100 and
  // 50.
  for (std::size_t at = 0; at < kept.size(); at += 100) {
    std::size_t n = std::min<std::size_t>(100, kept.size() - at);
    AppendDecimal(cmap, static_cast<std::int64_t>(n));
    cmap += " beginbfchar\n";
    for (std::size_t i = at; i < at + n; ++i) {
      AppendHex(cmap, kept[i].first);
      cmap += ' ';
      AppendHex(cmap, Utf16(kept[i].second));
      cmap += '\n';
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return cmap;
}

// /W as runs of consecutive CIDs: [first [w w ...] first [w ...] ...].
PdfObject Widths(const std::map<std::uint16_t, UsedGlyph>& glyphs) {
  PdfObject widths = Array({});
  PdfObject* run = nullptr;
  int next = -1;
  for (const auto& [glyph, used] : glyphs) {
    // The map yields CIDs in ascending order, so a gap starts a new run: CIDs 3, 4 and 7 with
    // widths 500, 600 and 250 give [3 [500 600] 7 [250]]. As next is an int, 65535 is followed by
    // 65536 and does not wrap to 0.
    if (glyph != next || run == nullptr) {
      widths.items.push_back(MakeNumber(glyph));
      widths.items.push_back(Array({}));
      // This pointer is good only until widths.items grows again, so it is taken anew after each
      // pair of pushes. Adding a width touches the inner array alone.
      run = &widths.items.back();
    }
    run->items.push_back(Round(used.advance));
    next = glyph + 1;
  }
  return widths;
}

PdfObject CidSystemInfo(const char* ordering, int supplement) {
  return Dict({{"Registry", Text("Adobe")}, {"Ordering", Text(ordering)}, {"Supplement", MakeNumber(supplement)}});
}

}  // namespace

std::string SubsetTag(const std::map<std::uint16_t, UsedGlyph>& glyphs, std::string_view name) {
  std::uint32_t hash = 2166136261u;
  // Xor and multiply, wrapping at 32 bits. The name's bytes go in first and then the CIDs in the
  // map's ascending order, so the order in which glyphs were drawn has no effect; advances and
  // texts are not mixed in.
  auto mix = [&hash](std::uint32_t value) { hash = (hash ^ value) * 16777619u; };
  for (char c : name) mix(static_cast<unsigned char>(c));
  for (const auto& entry : glyphs) mix(entry.first);
  std::string tag;
  // Six base-26 digits, the lowest first: a hash of 27 gives "BBAAAA". There are fewer tags than
  // hash values, so different glyph sets can share one.
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag + "+";
}

void WriteEmbeddedFontObjects(const EmbeddedFontPlan& plan, const std::function<std::int32_t()>& newNumber,
                              std::vector<PdfFontObject>& out) {
  // The plan must carry a face; it is dereferenced without a test.
  const SfntFont& face = *plan.face;
  std::string name = face.postScriptName().empty() ? "OfdFont" : face.postScriptName();
  std::string baseFont = SubsetTag(plan.glyphs, name) + name;
  // The declarators are evaluated from left to right, which fixes who gets which number. A
  // mapNumber of 0 means there is no CIDToGIDMap stream, and below it selects the Identity name.
  std::int32_t cidNumber = newNumber(), descriptorNumber = newNumber(), fileNumber = newNumber(),
               unicodeNumber = newNumber(), mapNumber = plan.cidToGid.empty() ? 0 : newNumber();

  // Under Identity-H each two-byte code is the CID itself, so the codes in the page content have
  // to be the keys of plan.glyphs.
  Emit(plan.type0Number,
       Dict({{"Type", MakeName("Font")},
             {"Subtype", MakeName("Type0")},
             {"BaseFont", MakeName(baseFont)},
             {"Encoding", MakeName("Identity-H")},
             {"DescendantFonts", Array({MakeReference(cidNumber)})},
             {"ToUnicode", MakeReference(unicodeNumber)}}),
       out);

  // The default width serves only CIDs absent from /W; the glyphs of the plan all have their own
  // entry there.
  PdfObject cid = Dict({{"Type", MakeName("Font")},
                        {"Subtype", MakeName(plan.cff ? "CIDFontType0" : "CIDFontType2")},
                        {"BaseFont", MakeName(baseFont)},
                        {"CIDSystemInfo", CidSystemInfo("Identity", 0)},
                        {"FontDescriptor", MakeReference(descriptorNumber)},
                        {"DW", MakeNumber(1000)},
                        {"W", Widths(plan.glyphs)}});
  // TrueType: the CIDs are the glyph ids of the whole program; a subset that
  // renumbered them says where each went.
  if (!plan.cff) cid.entries.push_back({"CIDToGIDMap", mapNumber ? MakeReference(mapNumber) : MakeName("Identity")});
  Emit(cidNumber, cid, out);

  // Flags: symbolic (the glyphs are outside the standard Latin set), plus
  // fixed pitch, serif and italic as the face says.
  int flags = 4 | (face.fixedPitch() ? 1 : 0) | (plan.serif ? 2 : 0) | (face.italicStyle() ? 64 : 0);
  // The box, ascent, descent and cap height are already in thousandths of an em, the unit a
  // descriptor uses, so they are only rounded.
  const double* box = face.bbox();
  Emit(descriptorNumber,
       Dict({{"Type", MakeName("FontDescriptor")},
             {"FontName", MakeName(baseFont)},
             {"Flags", MakeNumber(flags)},
             {"FontBBox", Array({Round(box[0]), Round(box[1]), Round(box[2]), Round(box[3])})},
             {"ItalicAngle", MakeNumber(face.italicAngle())},
             {"Ascent", Round(face.ascent())},
             {"Descent", Round(face.descent())},
             {"CapHeight", Round(face.capHeight())},
             {"StemV", MakeNumber(face.boldStyle() ? 140 : 80)},
             {plan.cff ? "FontFile3" : "FontFile2", MakeReference(fileNumber)}}),
       out);

  // A plan with bareCff must have cff set as well: the subtype of the CID font and the FontFile3
  // key were chosen from cff alone. Length1, for TrueType, is the size before compression, while
  // Stream writes the compressed size as Length.
  if (!plan.bareCff.empty())
    Emit(fileNumber, Stream(plan.bareCff, {{"Subtype", MakeName("CIDFontType0C")}}), out);
  else if (plan.cff)
    Emit(fileNumber, Stream(plan.program, {{"Subtype", MakeName("OpenType")}}), out);
  else
    Emit(fileNumber, Stream(plan.program, {{"Length1", MakeNumber(static_cast<double>(plan.program.size()))}}), out);

  std::vector<std::pair<std::u16string, std::u32string>> pairs;
  // The code is the map's key, not used.glyph, since the CID is what the page content selects by.
  for (const auto& [glyph, used] : plan.glyphs) pairs.push_back({std::u16string(1, char16_t(glyph)), used.text});
  Emit(unicodeNumber, Stream(ToUnicodeCMap(pairs, false)), out);
  if (mapNumber) Emit(mapNumber, Stream(plan.cidToGid), out);
}

void WriteStandardFontObjects(std::int32_t type0Number, const std::map<std::u16string, std::u32string>& codes,
                              const std::function<std::int32_t()>& newNumber, std::vector<PdfFontObject>& out) {
  // The three numbers are taken in this order, after the caller has already reserved the one for
  // the Type0 font.
  std::int32_t cidNumber = newNumber(), descriptorNumber = newNumber(), unicodeNumber = newNumber();
  Emit(type0Number,
       Dict({{"Type", MakeName("Font")},
             {"Subtype", MakeName("Type0")},
             {"BaseFont", MakeName("STSong-Light-UniGB-UTF16-H")},
             {"Encoding", MakeName("UniGB-UTF16-H")},
             {"DescendantFonts", Array({MakeReference(cidNumber)})},
             {"ToUnicode", MakeReference(unicodeNumber)}}),
       out);
  Emit(cidNumber,
       Dict({{"Type", MakeName("Font")},
             {"Subtype", MakeName("CIDFontType0")},
             {"BaseFont", MakeName("STSong-Light")},
             {"CIDSystemInfo", CidSystemInfo("GB1", 4)},
             {"FontDescriptor", MakeReference(descriptorNumber)},
             {"DW", MakeNumber(1000)}}),
       out);
  // No face is at hand to measure, so the metrics are constants. Flags 6 is symbolic (4) plus
  // serif (2), as in the embedded descriptor.
  Emit(descriptorNumber,
       Dict({{"Type", MakeName("FontDescriptor")},
             {"FontName", MakeName("STSong-Light")},
             {"Flags", MakeNumber(6)},
             {"FontBBox", Array({MakeNumber(-25), MakeNumber(-254), MakeNumber(1000), MakeNumber(880)})},
             {"ItalicAngle", MakeNumber(0)},
             {"Ascent", MakeNumber(880)},
             {"Descent", MakeNumber(-120)},
             {"CapHeight", MakeNumber(880)},
             {"StemV", MakeNumber(80)}}),
       out);
  // The codes here are the UTF-16 of the characters, one unit or a surrogate pair, hence the true
  // that selects the mixed codespace ranges.
  std::vector<std::pair<std::u16string, std::u32string>> pairs(codes.begin(), codes.end());
  Emit(unicodeNumber, Stream(ToUnicodeCMap(pairs, true)), out);
}
