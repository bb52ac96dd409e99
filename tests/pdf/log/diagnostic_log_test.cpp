/*
 * Exercises the diagnostic log: long lines are cut, debug lines are dropped while `g_pdfDebug` is
 * off, and an environment variable can switch that flag on. The log and the flag are shared by all
 * callers, so the line counts hold only if a test starts with an empty log, and the second test
 * also needs the flag off.
 */
#include "pdf/log/diagnostic_log.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

#include "support/env.h"

namespace {

using DiagnosticLogTest = DiagnosticTest;

TEST_F(DiagnosticLogTest, LinesAreCutAtTheirCaps) {
  std::u16string path(3000, u'p');
  g_pdfDebug = true;
  LogDiagnostic(u"[PdfMerger] skip %s\n", path);
  LogDebugDiagnostic(u"[dbg] %s\n", path);
  ASSERT_EQ(DiagnosticLog::Lines().size(), 2u);
  EXPECT_EQ(DiagnosticLog::Lines()[0].size(), 2047u);
  EXPECT_EQ(DiagnosticLog::Lines()[1].size(), 1023u);
}

TEST_F(DiagnosticLogTest, DebugLinesOnlyWhenSwitchedOn) {
  LogDebugDiagnostic(u"[dbg] rootRef type=%d\n", 1);
  LogDiagnostic(u"[PdfMerger] 跳过 %d\n", 2);
  ASSERT_EQ(DiagnosticLog::Lines().size(), 1u);
  EXPECT_EQ(DiagnosticLog::Lines()[0], u"[PdfMerger] 跳过 2\n") << "the line feed is kept";

  std::vector<std::u16string> copy = DiagnosticLog::Copy();
  DiagnosticLog::Clear();
  EXPECT_TRUE(DiagnosticLog::Lines().empty());
  EXPECT_EQ(copy.size(), 1u) << "a copy outlives the clear";
}

TEST_F(DiagnosticLogTest, EnvironmentSwitchTable) {
  struct Row {
    const char* value;  // nullptr: not set
    bool on;
  } rows[] = {
      {nullptr, false}, {"", false},         {"1", true},    {"1abcdef", true},
      {"10000000", false}, {"0", false},     {"yes", false}, {" 1", false},
  };
  for (const Row& row : rows) {
    // Reading the environment can switch the flag on but not off, so without this reset the rows
    // after "1" would still see true.
    g_pdfDebug = false;
    SetTestEnv("TOLVEX_PDFDBG", row.value);
    EnablePdfDebugFromEnvironment();
    EXPECT_EQ(g_pdfDebug, row.on) << (row.value ? row.value : "(not set)");
  }
  // Once on, a later read of an unset variable leaves it on.
  g_pdfDebug = true;
  SetTestEnv("TOLVEX_PDFDBG", nullptr);
  EnablePdfDebugFromEnvironment();
  EXPECT_TRUE(g_pdfDebug);
}

}  // namespace
