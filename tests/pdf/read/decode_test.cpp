/*
 * Checks the steps that turn a stored stream into usable bytes: recognizing Flate, inflating,
 * reading the decode parameters and undoing the predictor, and also counting the number pairs at
 * the head of an object stream. Each step is called alone on small inputs built here, with no
 * document behind them, so a reference in a dictionary can't be followed. Bad input is expected to
 * give an empty result, a default or the data unchanged.
 */
#include "pdf/read/decode.h"

#include <gtest/gtest.h>

#include "pdf/read/lexer.h"
#include "pdf/read/parser.h"
#include "support/pdf_builder.h"

namespace {

using pdftest::Deflate;

// Lets the real parser read the dictionary text, then turns the result into a stream; the parsed
// entries stay in place. The data is set separately, so no Length is needed.
PdfObject Stream(std::string_view dict, std::string data) {
  PdfLexer lexer(dict);
  PdfObject o;
  EXPECT_TRUE(ParseObject(lexer, o)) << dict;
  o.kind = PdfKind::Stream;
  o.streamData = std::move(data);
  return o;
}

// Takes numbers so that zero bytes and values above 127 can be written plainly; in a literal a
// zero would end the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Flate may stand anywhere in a filter array, not just first. A filter given as a reference counts
// as no, and of two /Filter keys the first decides.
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
  // Takes away the four checksum bytes and the last two bytes of the compressed data before them.
  cut.resize(cut.size() - 6);
  EXPECT_EQ(InflateData(Stream("<<>>", cut)), "") << "a truncated stream gives nothing, not a prefix";
  std::string badSum = Deflate("checksum");
  // Only the checksum is wrong here; the compressed data would still inflate in full.
  badSum.back() = static_cast<char>(badSum.back() ^ 1);
  EXPECT_EQ(InflateData(Stream("<<>>", badSum)), "");
  EXPECT_EQ(InflateData(Stream("<<>>", "")), "");
  // Cutting two bytes removes the zlib header and leaves bare deflate data.
  EXPECT_EQ(InflateData(Stream("<<>>", Deflate("abc").substr(2))), "") << "raw deflate is refused";
  EXPECT_EQ(InflateData(Stream("<<>>", Deflate("abc") + "\r\ntrailing")), "abc");
}

// The output buffer starts at 4r + 1024 bytes and doubles, so the eighth try has 128 times that.
// At 3,900 packed bytes, for example, the cap is 16,624 x 128 = 2,127,872, well short of the four
// million zeros.
TEST(InflateTest, OutputCapIsTheEighthAttempt) {
  // Raw size r allows at most 128 x (4r + 1024) bytes of output.
  const std::string zeros(4'000'000, '\0');
  const std::string packed = Deflate(zeros);
  const std::uint64_t cap = (packed.size() * 4 + 1024) * 128;
  ASSERT_LT(cap, zeros.size()) << "the fixture must exceed the cap";
  EXPECT_EQ(InflateData(Stream("<<>>", packed)), "");
  // 100 raw bytes inflating to 2 000: beyond the first capacity, well within the last.
  std::string text;
  // The letters repeat every 26 characters, so the text packs small. It has to stay under 244
  // packed bytes for 2000 to exceed the first capacity.
  for (int i = 0; text.size() < 2000; ++i) text += static_cast<char>('a' + (i * 7) % 26);
  text.resize(2000);
  std::string packedText = Deflate(text);
  EXPECT_EQ(InflateData(Stream("<<>>", packedText)), text);
}

// The expected values stand in the order predictor, colours, bits, columns. A missing or
// non-numeric entry takes its default, and 4.9 is cut to 4. The short key /DP is used only when
// /DecodeParms is absent: a null there already hides it.
TEST(DecodeParmsTest, OnlyADictionaryCounts) {
  struct Case {
    const char* dict;
    DecodeParms want;
  } cases[] = {
      {"<< >>", {1, 1, 8, 0}},
      {"<< /DecodeParms << /Predictor 12 /Columns 5 /Colors 3 /BitsPerComponent 4 >> >>", {12, 3, 4, 5}},
      {"<< /DP << /Predictor 2 >> >>", {2, 1, 8, 0}},
      {"<< /DecodeParms null /DP << /Predictor 2 >> >>", {1, 1, 8, 0}},
      {"<< /DecodeParms [<< /Predictor 12 >>] >>", {1, 1, 8, 0}},
      {"<< /DecodeParms 4 0 R >>", {1, 1, 8, 0}},
      {"<< /DecodeParms << /Predictor /Twelve /Columns 4.9 >> >>", {1, 1, 8, 4}},
  };
  for (const Case& c : cases) {
    DecodeParms p = ReadDecodeParms(Stream(c.dict, ""));
    EXPECT_EQ(p.predictor, c.want.predictor) << c.dict;
    EXPECT_EQ(p.colors, c.want.colors) << c.dict;
    EXPECT_EQ(p.bitsPerComponent, c.want.bitsPerComponent) << c.dict;
    EXPECT_EQ(p.columns, c.want.columns) << c.dict;
  }
}

// Only 15 reads a filter byte before each row; 10 to 14 apply one fixed filter to rows without it.
// That also decides the tail: 15 drops a partial row, the others keep it. In the Average row, 2 +
// (0 + 10) / 2 gives 7, then 2 + (7 + 20) / 2 gives 15. The huge geometries multiply to more than
// 64 bits hold, so a row size that wrapped to something small would show here.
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
  auto* r = reinterpret_cast<unsigned char*>(row.data());
  auto* p = reinterpret_cast<const unsigned char*>(prev.data());
  // Filter 2 adds the byte above, in place. Past the end of the shorter previous row the byte
  // above counts as 0, so the last two bytes stay 1.
  UnfilterPngRow({r, row.size()}, {p, prev.size()}, 2, 1);
  EXPECT_EQ(row, Bytes({6, 6, 1, 1}));
  std::string wrap = Bytes({200});
  const std::string up = Bytes({100});
  UnfilterPngRow({reinterpret_cast<unsigned char*>(wrap.data()), 1},
                 {reinterpret_cast<const unsigned char*>(up.data()), 1}, 2, 0);
  EXPECT_EQ(wrap, Bytes({44})) << "sums are modulo 256";
}

// A pair counts if both parts are numbers and the offset, added to the start of the data, lies
// inside the bytes; counting stops at the first that fails. Offsets needn't hit an object: 5 is
// the space after (abc). With n = 5 the count ends at 3, where (abc) is no number.
TEST(CountObjectStreamPairsTest, Table) {
  const std::string body = "1 0 2 5 3 9 (abc) (def) (ghi)";
  struct Case {
    const char* name;
    std::string bytes;
    int n;
    std::int64_t first;
    int count;
  } cases[] = {
      {"all pairs valid", body, 3, 12, 3},
      {"stops at n", body, 2, 12, 2},
      {"header shorter than n", body, 5, 12, 3},
      {"offset past the end", "1 0 2 500 (abc)", 2, 10, 1},
      {"negative offset", "1 -1 (abc)", 1, 5, 0},
      {"first beyond the data", body, 3, 1000, 0},
      {"first zero", body, 3, 0, 0},
      {"n zero", body, 0, 12, 0},
      {"empty", "", 3, 12, 0},
      {"not numbers", "a b c d (x)", 2, 8, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountObjectStreamPairs(c.bytes, c.n, c.first), c.count) << c.name;
  }
}

// Order is part of the contract: 1, which leaves data unchanged, comes first. 10 is not in the
// list, and it would give the same bytes as 1.
TEST(PredictorCandidatesTest, FixedOrder) {
  const std::array<std::int32_t, 7> want = {1, 15, 12, 11, 13, 14, 2};
  EXPECT_EQ(PredictorCandidates(), want);
}

}  // namespace
