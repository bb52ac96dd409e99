/*
 * Exercises the PDF value type by itself: default fields, dictionary lookup and replacement,
 * copying, moving and truncation of doubles. Dictionary tests get their input from text through
 * the Parse helper, so a parser failure shows up here as well. The copy and move tests instead
 * fill in values field by field, which lets them control buffer sizes and nesting. The tests share
 * no state.
 */
#include "pdf/read/object.h"

#include <gtest/gtest.h>

#include "pdf/read/lexer.h"
#include "pdf/read/parser.h"

namespace {

// A failed parse is recorded with its text but does not stop the test, and the object is returned
// as it stands. Bytes after the first object go unchecked.
PdfObject Parse(std::string_view text) {
  PdfLexer lexer(text);
  PdfObject o;
  EXPECT_TRUE(ParseObject(lexer, o)) << text;
  return o;
}

TEST(PdfObjectTest, KindNumbersAreFixed) {
  const std::pair<PdfKind, int> kinds[] = {
      {PdfKind::Null, 0},   {PdfKind::Boolean, 1},    {PdfKind::Number, 2},
      {PdfKind::Name, 3},   {PdfKind::String, 4},     {PdfKind::Array, 5},
      {PdfKind::Dictionary, 6}, {PdfKind::Reference, 7}, {PdfKind::Stream, 8},
  };
  for (auto [kind, value] : kinds) EXPECT_EQ(static_cast<int>(kind), value);
}

TEST(PdfObjectTest, ConstructorsSetOnlyTheirFields) {
  PdfObject null;
  EXPECT_EQ(null.kind, PdfKind::Null);
  EXPECT_FALSE(null.boolValue);
  EXPECT_EQ(null.number, 0);
  EXPECT_TRUE(null.text.empty() && null.items.empty() && null.entries.empty() && null.streamData.empty());

  PdfObject ref = MakeReference(12);
  EXPECT_EQ(static_cast<int>(ref.kind), 7);
  EXPECT_EQ(ref.refNum, 12);
  EXPECT_EQ(ref.refGen, 0);

  PdfObject n = MakeNumber(-2.5);
  EXPECT_EQ(n.kind, PdfKind::Number);
  EXPECT_EQ(n.number, -2.5);
  EXPECT_EQ(n.refNum, 0);

  PdfObject name = MakeName("Type");
  EXPECT_EQ(name.kind, PdfKind::Name);
  EXPECT_EQ(name.text, "Type");
}

TEST(PdfObjectTest, DictSetReplacesOnlyTheFirstDuplicate) {
  // The parser keeps duplicates, so the entries are Type, A, Type. Setting Type overwrites index
  // 0, the count stays 3, and DictFind, which returns the first match, sees the new value.
  PdfObject d = Parse("<< /Type /Page /A 1 /Type /Pages >>");
  DictSet(d, "Type", MakeName("Catalog"));
  ASSERT_EQ(d.entries.size(), 3u);
  EXPECT_EQ(d.entries[0].key, "Type") << "the entry keeps its position";
  EXPECT_EQ(DictFind(d, "Type")->value.text, "Catalog");
  EXPECT_EQ(d.entries[2].value.text, "Pages") << "the later duplicate survives";

  // A key that is absent is appended at the end, taking the count from 3 to 4.
  DictSet(d, "New", MakeNumber(7));
  ASSERT_EQ(d.entries.size(), 4u);
  EXPECT_EQ(d.entries.back().key, "New");
  EXPECT_EQ(d.entries.back().value.number, 7);
}

TEST(PdfObjectTest, DictSetWithAValueTakenFromTheSameDictionary) {
  PdfObject d = Parse("<< /A [1 2] /B 3 >>");
  // The value comes from inside the dictionary being changed, and in the second call source and
  // target are the same entry. Emptying the target before taking the value would lose the two
  // items.
  DictSet(d, "B", DictFind(d, "A")->value);
  DictSet(d, "A", DictFind(d, "A")->value);
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].value.items.size(), 2u);
  EXPECT_EQ(d.entries[1].value.items.size(), 2u);
}

TEST(PdfObjectTest, DictFindComparesKeysByteForByte) {
  PdfObject d = Parse("<< /Type 1 / 2 /type 3 >>");
  EXPECT_EQ(DictFind(d, "Typ"), nullptr);
  EXPECT_EQ(DictFind(d, "TypeX"), nullptr);
  ASSERT_NE(DictFind(d, ""), nullptr);
  EXPECT_EQ(DictFind(d, "")->value.number, 2) << "the empty key is the name '/' alone";
  EXPECT_EQ(DictFind(d, "type")->value.number, 3) << "no case folding";
  // This dictionary has an entry but no empty key, so an empty search key must not match just
  // anything.
  PdfObject empty = Parse("<< /Type 1 >>");
  EXPECT_EQ(DictFind(empty, ""), nullptr);
}

TEST(PdfObjectTest, CopiesAreDeepAndMovesEmptyTheSource) {
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  stream.streamData = "abc";
  DictSet(stream, "Length", MakeNumber(3));
  PdfObject array;
  array.kind = PdfKind::Array;
  array.items.push_back(stream);

  // The changes below are made at two depths, stream bytes and a dictionary entry, so storage
  // shared at either level would show in the original.
  PdfObject copy = array;
  copy.items[0].streamData = "changed";
  copy.items[0].entries[0].value.number = 9;
  EXPECT_EQ(array.items[0].streamData, "abc");
  EXPECT_EQ(array.items[0].entries[0].value.number, 3);

  PdfObject assigned;
  assigned = array;
  assigned = *&assigned;  // self-assignment changes nothing
  EXPECT_EQ(assigned.items[0].streamData, "abc");

  PdfObject moved = std::move(copy);
  EXPECT_EQ(moved.items[0].streamData, "changed");
  // The standard library leaves a moved-from string valid but unspecified; this type promises
  // more, namely that the source ends up empty.
  EXPECT_TRUE(copy.items.empty());  // NOLINT(bugprone-use-after-move): the contract says empty
  PdfObject name = MakeName("X");
  PdfObject target;
  target = std::move(name);
  EXPECT_EQ(target.text, "X");
  EXPECT_TRUE(name.text.empty());  // NOLINT(bugprone-use-after-move)
}

TEST(PdfObjectTest, MoveAssignmentReleasesWhatTheTargetHeld) {
  // Emptying a value by assigning a fresh one must free its buffers; the
  // merger relies on this to drop streams it has already written.
  PdfObject big;
  big.kind = PdfKind::Stream;
  big.streamData = std::string(1 << 20, 'x');
  PdfObject donor;
  donor.streamData = std::string(1 << 16, 'y');  // large enough to live on the heap
  big = std::move(donor);
  EXPECT_EQ(big.streamData.size(), std::size_t{1} << 16);
  // Capacity is compared, not size: a move done by swapping could leave the donor holding the
  // megabyte buffer.
  EXPECT_LT(donor.streamData.capacity(), std::size_t{1} << 20)  // NOLINT(bugprone-use-after-move)
      << "the old megabyte went to the source instead of being freed";

  // Assigning a child of a value to the value itself (the parent's items are
  // replaced by the child's): no use of freed memory under the sanitizers.
  PdfObject parent;
  parent.kind = PdfKind::Array;
  PdfObject child;
  child.kind = PdfKind::Array;
  child.items.push_back(MakeNumber(7));
  parent.items.push_back(child);
  // The source lives inside the items that the assignment replaces, so its contents must be taken
  // before those items are released.
  parent = std::move(parent.items[0]);
  ASSERT_EQ(parent.items.size(), 1u);
  EXPECT_EQ(parent.items[0].number, 7);
}

TEST(PdfObjectTest, HexAndLiteralStringsAreTheSameValue) {
  PdfObject hex = Parse("<48 49>");
  PdfObject literal = Parse("(HI)");
  EXPECT_EQ(hex.kind, PdfKind::String);
  EXPECT_EQ(literal.kind, PdfKind::String);
  EXPECT_EQ(hex.text, "\x48\x49");
  EXPECT_EQ(hex.text, literal.text);
}

TEST(PdfObjectTest, TruncationToIntegers) {
  // Truncation goes toward zero; rounding down would give -3 here.
  EXPECT_EQ(TruncateTo32(-2.9), -2);
  EXPECT_EQ(TruncateTo32(2.9), 2);
  // Values out of range clamp to the nearest limit, where a plain cast would be undefined
  // behaviour.
  EXPECT_EQ(TruncateTo32(1e20), 2147483647);
  EXPECT_EQ(TruncateTo32(-1e20), -2147483647 - 1);
  EXPECT_EQ(TruncateTo64(5e9), 5000000000LL);
}

}  // namespace
