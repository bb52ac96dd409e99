#include "ofd/ofd_values.h"

#include <gtest/gtest.h>

#include "ofd/ofd_limits.h"
#include "ofd/ofd_path_data.h"

namespace {

TEST(OfdValues, DeltaListsExpandTheirRepeatGroups) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"g 3 2.5 1", {2.5, 2.5, 2.5, 1}},
      {"1 g 2 -0.5 4", {1, -0.5, -0.5, 4}},
      {"3.175  1.59\n2", {3.175, 1.59, 2}},
      {"g 2", {}},         // a group without its value ends the list
      {"1 x 2", {1}},      // so does a token that is no number
      {".5 5. +1", {0.5, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDeltas(c.text), c.expected);
  }
  EXPECT_EQ(ParseDeltas("g 100000000 1").size(), kMaxOfdDeltaSteps);
}

TEST(OfdPathData, EveryCommandBecomesMovesLinesAndCubics) {
  OfdPath path;
  std::size_t budget = 100;
  ASSERT_TRUE(ParseAbbreviatedData("M 0 0 L 10 0 Q 10 10 0 10 B 1 2 3 4 5 6 C S 20 20 A 5 5 0 0 1 30 20 C", path,
                                    budget));
  const std::vector<OfdPathOp> head = {OfdPathOp::Move, OfdPathOp::Line, OfdPathOp::Cubic, OfdPathOp::Cubic,
                                       OfdPathOp::Close, OfdPathOp::Move};
  ASSERT_GE(path.ops.size(), head.size() + 2);
  EXPECT_EQ(std::vector<OfdPathOp>(path.ops.begin(), path.ops.begin() + 6), head);
  EXPECT_EQ(path.ops.back(), OfdPathOp::Close);
  // The quadratic's control point raised to cubic form: 2/3 of the way.
  EXPECT_NEAR(path.points[4], 10, 1e-9);
  EXPECT_NEAR(path.points[5], 20.0 / 3, 1e-9);
  // The half circle ends exactly at its end point and passes through the top (y 15) at x 25.
  const std::size_t n = path.points.size();
  EXPECT_DOUBLE_EQ(path.points[n - 2], 30);
  EXPECT_DOUBLE_EQ(path.points[n - 1], 20);
  EXPECT_NEAR(path.points[n - 8], 25, 1e-6);
  EXPECT_NEAR(path.points[n - 7], 15, 1e-6);
}

TEST(OfdPathData, ReadingStopsAtBadDataOrTheBudget) {
  OfdPath path;
  std::size_t budget = 100;
  EXPECT_TRUE(ParseAbbreviatedData("M 0 0 L 1 X 3 L 5 5", path, budget));
  EXPECT_EQ(path.ops.size(), 1u);  // the Move; the broken L and all after it dropped
  OfdPath many;
  std::size_t small = 3;
  EXPECT_FALSE(ParseAbbreviatedData("M 0 0 L 1 1 L 2 2 L 3 3 L 4 4", many, small));
  EXPECT_EQ(many.ops.size(), 3u);
}

}  // namespace
