/*
 * Checks the text that values are turned into when a merged file is written, comparing whole
 * strings so that spacing and digits are fixed exactly. One group covers numbers, one covers the
 * other kinds of value, and the last covers references that move when a source's objects get new
 * numbers. The first two go through a helper that also proves output is appended. The last group
 * serializes one value twice, shifted at once and shifted afterwards, and needs both texts to
 * agree.
 */
#include "pdf/merge/serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "merge_test_util.h"

namespace {

using mergetest::Arr;
using mergetest::Dict;
using mergetest::Str;

PdfObject Bool(bool v) {
  PdfObject o;
  o.kind = PdfKind::Boolean;
  o.boolValue = v;
  return o;
}

// Starts from a non-empty buffer so that a serializer that clears or overwrites its output is
// caught. The seven characters of the prefix are then cut off, leaving only the value's own text.
std::string Text(const PdfObject& v) {
  std::string out = "prefix:";
  SerializePdfValue(out, v);
  EXPECT_EQ(out.rfind("prefix:", 0), 0u) << "appends, never replaces";
  return out.substr(7);
}

struct NumberCase {
  const char* name;
  double value;
  const char* text;
};

// Two ways of writing meet at 1e15: below it whole values go out as integers, from it on the
// decimal way must give the same look, without exponent or trailing zeros. The sign shows the
// difference near zero: -0.0 equals an integer and gives 0, while -0.000001 is rounded to five
// decimals and keeps its minus.
TEST(SerializerNumbers, FollowTheNumberRule) {
  const NumberCase cases[] = {
      {"zero", 0, "0"},
      {"integer", 612, "612"},
      {"negative integer", -3, "-3"},
      {"negative zero", -0.0, "0"},
      {"half", 0.5, "0.5"},
      {"five decimals kept", 3.14159265, "3.14159"},
      {"rounded at the fifth decimal", 0.123456, "0.12346"},
      {"rounds up to an integer", 2.999999, "3"},
      {"rounds to zero", 0.000001, "0"},
      {"negative rounds to minus zero", -0.000001, "-0"},
      {"1e15 goes the decimal way", 1e15, "1000000000000000"},
      {"1e15 plus a half", 1e15 + 0.5, "1000000000000000.5"},
      {"below minus 1e15", -1e15, "-1000000000000000"},
      {"largest integer of the integer road", 999999999999999.0, "999999999999999"},
      {"negative real", -12.25, "-12.25"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(Text(MakeNumber(c.value)), c.text) << c.name;
  }
}

// The largest double has 309 digits before the point and 1e300 has 301, so a short fixed buffer or
// an exponent would show up here. Doubles near 1e20 lie 16384 apart, so adding 65536 is exact and
// all 21 digits can be compared.
TEST(SerializerNumbers, HugeMagnitudesAreWrittenWhole) {
  std::string max = Text(MakeNumber(std::numeric_limits<double>::max()));
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 6), "179769");
  std::string min = Text(MakeNumber(-std::numeric_limits<double>::max()));
  EXPECT_EQ(min, "-" + max);
  EXPECT_EQ(Text(MakeNumber(1e300)).size(), 301u);
  // Locale-independent decimal point, whatever the magnitude.
  EXPECT_EQ(Text(MakeNumber(1e20 + 65536.0)), "100000000000000065536");
}

TEST(SerializerNumbers, NonFiniteValuesStayValidSyntax) {
  EXPECT_EQ(Text(MakeNumber(std::numeric_limits<double>::infinity())), "0");
  EXPECT_EQ(Text(MakeNumber(-std::numeric_limits<double>::infinity())), "0");
  EXPECT_EQ(Text(MakeNumber(std::numeric_limits<double>::quiet_NaN())), "0");
}

TEST(SerializerValues, ExactText) {
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  stream.entries.push_back({"Length", MakeNumber(5)});
  stream.streamData = "hello";
  PdfObject duplicates = Dict({{"Type", MakeName("A")}, {"Type", MakeName("B")}});
  PdfObject ref = MakeReference(7);
  PdfObject genRef = MakeReference(12);
  // The generation is set by hand to show that it is written from the value and not fixed at 0.
  genRef.refGen = 3;
  const struct {
    const char* name;
    PdfObject value;
    std::string text;
  } cases[] = {
      {"one-entry dictionary", Dict({{"Type", MakeName("Page")}}), "<</Type /Page >>"},
      {"empty dictionary", Dict({}), "<<>>"},
      {"empty array", Arr({}), "[]"},
      {"string with a line feed", Str("A\n"), "<410A>"},
      {"empty string", Str(""), "<>"},
      {"UTF-16BE title", Str(std::string("\xFE\xFF\x00\x41", 4)), "<FEFF0041>"},
      {"all nibbles", Str("\x01\x23\x45\x67\x89\xAB\xCD\xEF"), "<0123456789ABCDEF>"},
      {"reference and name", Arr({MakeReference(12), MakeName("Fit")}), "[12 0 R /Fit]"},
      {"nested arrays", Arr({Arr({MakeNumber(1), MakeNumber(2)}), Arr({MakeNumber(3)})}), "[[1 2] [3]]"},
      {"reference", ref, "7 0 R"},
      {"reference keeps its generation", genRef, "12 3 R"},
      {"stream", stream, "<</Length 5 >>\nstream\nhello\nendstream"},
      {"name escapes stay", MakeName("A#20B"), "/A#20B"},
      {"false", Bool(false), "false"},
      {"true", Bool(true), "true"},
      {"null", PdfObject(), "null"},
      {"duplicate keys kept in order", duplicates, "<</Type /A /Type /B >>"},
      {"empty name", MakeName(""), "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.value), c.text) << c.name;
  }
}

// The dictionary is written as it stands: 99 stays although the data has three bytes. The data
// holds a zero byte, so both strings are built with explicit lengths; the expected text has 36
// bytes and would otherwise end at the zero.
TEST(SerializerValues, StreamLengthIsNeverCorrected) {
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  stream.entries.push_back({"Length", MakeNumber(99)});
  stream.streamData = std::string("a\0b", 3);
  EXPECT_EQ(Text(stream), std::string("<</Length 99 >>\nstream\na\0b\nendstream", 36));
  PdfObject bare;
  bare.kind = PdfKind::Stream;
  EXPECT_EQ(Text(bare), "<<>>\nstream\n\nendstream");
}

}  // namespace

namespace {

// A text kept with its reference spots and renumbered later is the text the
// shift would have given at once, whatever the digit counts become.
TEST(SerializerReferences, ShiftedNowOrRenumberedLaterAgree) {
  // Holds five references, of which four may move. The plain number 3 and the string "3 0 R" are
  // decoys that must stay as they are, and the 99 sits in a dictionary inside an array to test
  // nesting.
  const PdfObject value = Dict({{"Parent", MakeReference(2)},
                                {"Kids", Arr({MakeReference(3), MakeReference(9), MakeNumber(3)})},
                                {"Name", Str("3 0 R")},
                                {"Deep", Arr({Dict({{"X", MakeReference(99)}})})},
                                {"Last", MakeReference(10)}});
  // The shifts change digit counts in different places: 1 turns 9 into 10 and 99 into 100, 7 turns
  // 3 into 10, and 99990 turns 10 into 100000. With 0 the text must come back unchanged.
  for (std::int32_t by : {0, 1, 7, 91, 99990}) {
    std::string now;
    SerializePdfValue(now, value, ReferenceShift{kFirstImportedObject, by, nullptr});
    std::string kept;
    std::vector<std::size_t> spots;
    SerializePdfValue(kept, value, ReferenceShift{kFirstImportedObject, 0, &spots});
    EXPECT_EQ(spots.size(), 4u) << "2 0 R, the page tree root, is never shifted";
    // The target already holds text, so the spots must be taken as positions in the kept text, not
    // in the output.
    std::string later = "head ";
    AppendRenumberedText(later, kept, spots, by);
    EXPECT_EQ(later, "head " + now) << by;
  }
  std::string shifted;
  SerializePdfValue(shifted, value, ReferenceShift{kFirstImportedObject, 91, nullptr});
  EXPECT_EQ(shifted, "<</Parent 2 0 R /Kids [94 0 R 100 0 R 3] /Name <3320302052> /Deep [<</X 190 0 R >>] /Last 101 0 R >>");
}

}  // namespace
