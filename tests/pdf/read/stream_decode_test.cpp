/*
 * Checks the way from a stream's stored bytes to its usable content: spotting Flate, inflating,
 * reading the predictor parameters and undoing the predictor. The earlier tests take these steps
 * one by one, mostly on objects that Stream makes from dictionary text and data. The last two run
 * DecodeStreamData, which chains the steps, on objects they parse themselves. Data that does not
 * inflate comes back as an empty string, so the result alone does not tell it from empty content.
 * Parameters behind a reference are found only through a document, which WithObjects supplies with
 * a hand-set table.
 */
#include "pdf/read/stream_decode.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

#include "pdf/read/document.h"
#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/parser.h"
#include "support/pdf_builder.h"
#include "with_objects.h"

namespace {

using pdftest::Deflate;

// The parser sees only the dictionary, so the kind is switched to Stream and the data attached by
// hand. EXPECT_TRUE is used because ASSERT_TRUE needs a function that returns void.
PdfObject Stream(std::string_view dict, std::string data) {
  PdfLexer lexer(dict);
  PdfObject o;
  EXPECT_TRUE(ParseObject(lexer, o)) << dict;
  o.kind = PdfKind::Stream;
  o.streamData = std::move(data);
  return o;
}

// Takes ints so that values above 127 need no cast at the call, and so that zero bytes survive,
// which a plain string literal would end at.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Flate counts at any place in the filter array, here the second. A reference is not followed, and
// of two /Filter keys the first decides.
TEST(FlateTest, WhichStreamsCountAsFlate) {
  struct Case {
    const char* dict;
    bool flate;
  } cases[] = {
      {"<< /Filter /FlateDecode >>", true},
      {"<< /Filter [/ASCII85Decode /FlateDecode] >>", true},
      {"<< /Filter [] >>", false},
      {"<< /Filter /LZWDecode >>", false},
      {"<< /Filter 5 0 R >>", false},
      {"<< >>", false},
      {"<< /Filter /LZWDecode /Filter /FlateDecode >>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFlateEncoded(Stream(c.dict, "")), c.flate) << c.dict;
}

TEST(InflateTest, WholeStreamsOnly) {
  const std::string text(5000, 'x');
  EXPECT_EQ(InflateData(Stream("<<>>", Deflate(text))), text);
  std::string cut = Deflate("some longer text that compresses into a few bytes, some longer text");
  // Six bytes take away the four-byte checksum and the last two bytes of the compressed data.
  cut.resize(cut.size() - 6);
  EXPECT_EQ(InflateData(Stream("<<>>", cut)), "") << "a truncated stream gives nothing, not a prefix";
  std::string badSum = Deflate("checksum");
  // The last byte belongs to the checksum, so flipping one bit leaves the compressed data whole
  // and only the sum can reject it.
  badSum.back() = static_cast<char>(badSum.back() ^ 1);
  EXPECT_EQ(InflateData(Stream("<<>>", badSum)), "");
  EXPECT_EQ(InflateData(Stream("<<>>", "")), "");
  EXPECT_EQ(InflateData(Stream("<<>>", Deflate("abc").substr(2))), "") << "raw deflate is refused";
  EXPECT_EQ(InflateData(Stream("<<>>", Deflate("abc") + "\r\ntrailing")), "abc");
}

TEST(InflateTest, OutputCapIsTheEighthAttempt) {
  // Raw size r allows at most 128 x (4r + 1024) bytes of output.
  const std::string zeros(4'000'000, '\0');
  const std::string packed = Deflate(zeros);
  // For example, if the zeros pack to 3 900 bytes, the cap is (15 600 + 1 024) x 128 = 2 127 872,
  // about half of the 4 000 000 needed.
  const std::uint64_t cap = (packed.size() * kInflateBytesPerRawByte + kInflateSlackBytes) * kInflateGrowthLimit;
  ASSERT_LT(cap, zeros.size()) << "the fixture must exceed the cap";
  EXPECT_EQ(InflateData(Stream("<<>>", packed)), "");
  // 100 raw bytes inflating to 2 000: beyond the first capacity, well within the last.
  std::string text;
  // The letters repeat every 26 characters, as 7 and 26 share no factor, so the text packs well. A
  // first capacity of 4r + 1024 stays below 2000 while r is under 244.
  for (int i = 0; text.size() < 2000; ++i) text += static_cast<char>('a' + (i * 7) % 26);
  text.resize(2000);
  std::string packedText = Deflate(text);
  EXPECT_EQ(InflateData(Stream("<<>>", packedText)), text);
}

// A missing or unusable value falls back to 1, 1, 8, 0, and 4.9 columns become 4. /DP is read only
// when /DecodeParms is absent: a null there still hides it. The array form counts only in the
// lenient reading, which takes its first dictionary.
TEST(DecodeParmsTest, OnlyADictionaryCounts) {
  struct Case {
    const char* dict;
    // The order is predictor, colors, bits per component, columns, so {12, 3, 4, 5} means 3
    // colors, 4 bits and 5 columns.
    DecodeParms want;         // DirectDictionary
    DecodeParms wantLenient;  // ArrayOrReference, no document
  } cases[] = {
      {"<< >>", {1, 1, 8, 0}, {1, 1, 8, 0}},
      {"<< /DecodeParms << /Predictor 12 /Columns 5 /Colors 3 /BitsPerComponent 4 >> >>", {12, 3, 4, 5},
       {12, 3, 4, 5}},
      {"<< /DP << /Predictor 2 >> >>", {2, 1, 8, 0}, {2, 1, 8, 0}},
      {"<< /DecodeParms null /DP << /Predictor 2 >> >>", {1, 1, 8, 0}, {1, 1, 8, 0}},
      {"<< /DecodeParms [<< /Predictor 12 >>] >>", {1, 1, 8, 0}, {12, 1, 8, 0}},
      {"<< /DecodeParms [] >>", {1, 1, 8, 0}, {1, 1, 8, 0}},
      {"<< /DecodeParms 4 0 R >>", {1, 1, 8, 0}, {1, 1, 8, 0}},
      {"<< /DecodeParms << /Predictor /Twelve /Columns 4.9 >> >>", {1, 1, 8, 4}, {1, 1, 8, 4}},
  };
  for (const Case& c : cases) {
    for (bool lenient : {false, true}) {
      const DecodeParms p = lenient ? ReadDecodeParms(Stream(c.dict, ""), DecodeParmsForms::ArrayOrReference)
                                    : ReadDecodeParms(Stream(c.dict, ""));
      const DecodeParms& want = lenient ? c.wantLenient : c.want;
      EXPECT_EQ(p.predictor, want.predictor) << c.dict << " lenient=" << lenient;
      EXPECT_EQ(p.colors, want.colors) << c.dict << " lenient=" << lenient;
      EXPECT_EQ(p.bitsPerComponent, want.bitsPerComponent) << c.dict << " lenient=" << lenient;
      EXPECT_EQ(p.columns, want.columns) << c.dict << " lenient=" << lenient;
    }
  }
}

// Predictor 15 expects a type byte before each row and drops a partial last row. 10 to 14 apply
// one fixed filter to rows without type bytes, and like 2 they keep a partial row. Average, second
// row: 2 + (0 + 10) / 2 = 7, then 2 + (7 + 20) / 2 = 15, rounded down. In the 16-bit case 10 + 250
// = 260 becomes 4, with no carry into the high byte.
TEST(UndoPredictorTest, Table) {
  struct Case {
    const char* name;
    std::string in;
    int predictor, colors, bpc, columns;
    std::string out;
  } cases[] = {
      {"15: two rows, partial row dropped", Bytes({0, 1, 2, 3, 4, 2, 1, 1, 1, 1, 9, 9}), 15, 1, 8, 4,
       Bytes({1, 2, 3, 4, 2, 3, 4, 5})},
      {"15: unknown type byte copies the row", Bytes({7, 5, 6, 2, 1, 1}), 15, 1, 8, 2, Bytes({5, 6, 6, 7})},
      {"15: Sub", Bytes({1, 1, 1, 1}), 15, 1, 8, 3, Bytes({1, 2, 3})},
      {"15: Average", Bytes({0, 10, 20, 3, 2, 2}), 15, 1, 8, 2, Bytes({10, 20, 7, 15})},
      {"15: Paeth", Bytes({0, 10, 20, 4, 1, 1}), 15, 1, 8, 2, Bytes({10, 20, 11, 21})},
      {"15: less than a row gives nothing", Bytes({0, 1, 2}), 15, 1, 8, 4, ""},
      {"12: tag-less Up", Bytes({1, 2, 3, 1, 1, 1}), 12, 1, 8, 3, Bytes({1, 2, 3, 2, 3, 4})},
      {"11: tag-less Sub with 2 bytes per pixel", Bytes({1, 2, 1, 1, 5}), 11, 2, 8, 2, Bytes({1, 2, 2, 3, 5})},
      {"10: None", Bytes({4, 5, 6}), 10, 1, 8, 1, Bytes({4, 5, 6})},
      {"2: TIFF with 3 colours", Bytes({1, 2, 3, 1, 1, 1, 7}), 2, 3, 8, 2, Bytes({1, 2, 3, 2, 3, 4, 7})},
      {"2: 16-bit samples add bytewise", Bytes({1, 250, 1, 10}), 2, 1, 16, 2, Bytes({1, 250, 2, 4})},
      {"2: columns below 1 count as 1", Bytes({1, 2}), 2, 1, 8, 0, Bytes({1, 2})},
      {"1: unchanged", Bytes({9, 8}), 1, 1, 8, 4, Bytes({9, 8})},
      {"16: unchanged", Bytes({9, 8}), 16, 1, 8, 4, Bytes({9, 8})},
      {"negative: unchanged", Bytes({9, 8}), -3, 1, 8, 4, Bytes({9, 8})},
      {"empty", "", 15, 1, 8, 4, ""},
      {"huge geometry leaves data alone", Bytes({1, 2, 3}), 12, 2147483647, 2147483647, 2147483647,
       Bytes({1, 2, 3})},
      {"huge geometry with type bytes gives nothing", Bytes({1, 2, 3}), 15, 2147483647, 64, 2147483647,
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UndoPredictor(c.in, c.predictor, c.colors, c.bpc, c.columns), c.out) << c.name;
  }
}

TEST(UnfilterPngRowTest, PreviousRowShorterCountsAsZeros) {
  std::string row = Bytes({1, 1, 1, 1});
  const std::string prev = Bytes({5, 5});
  // The spans point into the string's own buffer, since the row is unfiltered in place and then
  // compared through the string.
  auto* r = reinterpret_cast<unsigned char*>(row.data());
  auto* p = reinterpret_cast<const unsigned char*>(prev.data());
  // Type 2 is Up: the first two bytes become 1 + 5 = 6, and the two without a byte above keep
  // their value.
  UnfilterPngRow({r, row.size()}, {p, prev.size()}, 2, 1);
  EXPECT_EQ(row, Bytes({6, 6, 1, 1}));
  std::string wrap = Bytes({200});
  const std::string up = Bytes({100});
  UnfilterPngRow({reinterpret_cast<unsigned char*>(wrap.data()), 1},
                 {reinterpret_cast<const unsigned char*>(up.data()), 1}, 2, 0);
  EXPECT_EQ(wrap, Bytes({44})) << "sums are modulo 256";
}

// The order is part of the contract, as the candidates are tried one after another when a
// cross-reference stream is read.
TEST(PredictorCandidatesTest, FixedOrder) {
  const std::array<std::int32_t, 7> want = {1, 15, 12, 11, 13, 14, 2};
  EXPECT_EQ(PredictorCandidates(), want);
}

using StreamDecodeTest = DiagnosticTest;

TEST_F(StreamDecodeTest, DecodeParmsThroughReferences) {
  const std::string content = "1 0 (a)";
  const std::string rows = pdftest::PngUpRows(content + " ", 4);  // 8 bytes, two rows
  // The first line is 9 bytes long, hence offset 9 for object 5. Object 6 is itself a reference to
  // 5, so the array case needs two hops.
  const std::string bytes = "%PDF-1.5\n5 0 obj << /Predictor 15 /Columns 4 >>\n6 0 obj 5 0 R\n";
  PdfDocument doc = WithObjects(bytes, {{5, {1, 9, 0}}, {6, {1, static_cast<std::int64_t>(bytes.find("6 0 obj")), 0}}});
  for (const char* parms : {"/DecodeParms 5 0 R", "/DecodeParms [6 0 R]", "/DP [<< /Predictor 15 /Columns 4 >>]"}) {
    const std::string dict = std::string("<< ") + parms + " >>";
    PdfLexer lexer(dict);
    PdfObject stream;
    ASSERT_TRUE(ParseObject(lexer, stream));
    stream.kind = PdfKind::Stream;
    stream.streamData = rows;
    // There is no /Filter here, yet the predictor is undone: it does not depend on the data having
    // been inflated.
    EXPECT_EQ(DecodeStreamData(stream, &doc), content + " ") << parms;
    // The /DP case holds its dictionary directly and decodes without a document too, so it is left
    // out of this check.
    if (std::string_view(parms).find(" R") != std::string_view::npos) {
      EXPECT_EQ(DecodeStreamData(stream, nullptr), rows) << "no document: references are not followed";
    }
  }
}

TEST_F(StreamDecodeTest, DecodeStreamDataByFilter) {
  const std::string packed = Deflate("inflated");
  std::string cut = packed;
  // Three bytes lie within the four-byte checksum, so the compressed text is complete and the
  // result must still be empty.
  cut.resize(cut.size() - 3);
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
    std::string want;
  } cases[] = {
      {"another filter: the raw bytes", "<< /Filter /LZWDecode >>", "\x80\x0B\x60", "\x80\x0B\x60"},
      {"no filter", "<< >>", "raw", "raw"},
      {"Flate", "<< /Filter /FlateDecode >>", packed, "inflated"},
      {"Flate cut short: nothing", "<< /Filter /FlateDecode >>", cut, ""},
      {"ASCII85 then Flate: inflated directly, which fails", "<< /Filter [/ASCII85Decode /FlateDecode] >>",
       "GhVa9$", ""},
      {"Flate behind another filter that is not applied", "<< /Filter [/Crypt /FlateDecode] >>", packed, "inflated"},
  };
  for (const Case& c : cases) {
    PdfLexer lexer(c.dict);
    PdfObject stream;
    ASSERT_TRUE(ParseObject(lexer, stream)) << c.name;
    stream.kind = PdfKind::Stream;
    stream.streamData = c.data;
    EXPECT_EQ(DecodeStreamData(stream, nullptr), c.want) << c.name;
  }
}

}  // namespace
