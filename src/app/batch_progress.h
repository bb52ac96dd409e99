// Progress of a batch as data, for a bar: files done of all, then the merge,
// whose length is unknown (a busy state).
#pragma once

#include <cstdint>

struct BatchProgress {
  std::int32_t done = 0;   // inputs finished (converted, failed or taken as PDF)
  std::int32_t total = 0;  // inputs of the batch
  bool merging = false;    // the merge runs: no measure, only "busy"
  friend bool operator==(const BatchProgress&, const BatchProgress&) = default;
};
