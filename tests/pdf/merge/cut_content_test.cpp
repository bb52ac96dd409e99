/*
 * Feeds content streams that stop partway to CutContentEnding and compares the text it returns for
 * closing them. A string being shown inside a text object gets its closer and a show operator;
 * other cuts get an empty ending.
 */
#include "pdf/merge/cut_content.h"

#include <gtest/gtest.h>

namespace {

TEST(CutContentTest, AStringCutInsideTextIsClosedAndShown) {
  const struct {
    const char* name;
    // Held as a C string, so a row cannot contain a zero byte.
    const char* content;
    // Closers come innermost first: "[(Hel) -20 (lo wo" needs ")" for the string, "]" for the
    // array, then TJ, which takes an array where Tj takes a string. After a lone backslash it is
    // empty, since an added ")" would be read as escaped.
    const char* ending;
  } cases[] = {
      {"hex string in text", "q BT 56.8 776.7 Td /F1 10 Tf<1B17120", ">Tj"},
      {"literal string in text", "BT /F1 12 Tf (Hello, wor", ")Tj"},
      {"nested parentheses still open", "BT /F1 12 Tf (a (b) (c", ")Tj"},
      {"escaped parenthesis inside", "BT /F1 12 Tf (a \\) b", ")Tj"},
      {"string in a spaced array", "BT /F1 12 Tf [(Hel) -20 (lo wo", ")]TJ"},
      {"hex string in an array", "BT /F1 12 Tf [<0102> 120 <03", ">]TJ"},
      {"cut inside an escape", "BT /F1 12 Tf (abc\\", ""},
      {"cut between operators", "BT /F1 12 Tf (Hello) Tj 0 -14 Td", ""},
      {"text already ended", "BT /F1 12 Tf (Hello) Tj ET q (", ""},
      {"string before any text", "/P <</MCID 0>> BDC (", ""},
      {"string in a property list", "BT /F1 12 Tf /Span <</ActualText <FE", ""},
      {"after a property list", "BT /Span <</ActualText <FE00>>> BDC /F1 12 Tf <00", ">Tj"},
      {"parenthesis in a comment", "BT /F1 12 Tf % (note\n(Hi", ")Tj"},
      {"parenthesis in inline image data", "BT ET BI /W 2 /H 1 /BPC 8 /CS /G ID (\xff EI BT /F1 9 Tf (x", ")Tj"},
      {"cut inside inline image data", "BT /F1 9 Tf ET BI /W 9 /H 1 /BPC 8 /CS /G ID ((", ""},
      {"cut in a comment", "BT /F1 12 Tf % (", ""},
      {"nothing", "", ""},
  };
  // EXPECT lets the remaining rows run after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(CutContentEnding(c.content), c.ending) << c.name;
}

}  // namespace
