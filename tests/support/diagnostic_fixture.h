// A test that starts and ends with an empty diagnostic log, the debug switch
// off and TOLVEX_PDFDBG unset, whatever the test before it left behind.
#pragma once

#include <gtest/gtest.h>

#include "pdf/log/diagnostic_log.h"
#include "support/env.h"

class DiagnosticTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    DiagnosticLog::Clear();
    g_pdfDebug = false;
    SetTestEnv("TOLVEX_PDFDBG", nullptr);
  }
};
