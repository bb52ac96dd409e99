// Files written by a test program carry a fixed date: SOURCE_DATE_EPOCH is
// set before the first test runs, so the bytes of a written file never
// depend on the clock (and programs the tests start inherit it).
#include "support/env.h"

namespace {

[[maybe_unused]] const bool kEpochSet = (SetTestEnv("SOURCE_DATE_EPOCH", "1700000000"), true);  // 2023-11-14T22:13:20Z

}  // namespace
