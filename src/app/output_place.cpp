/*
 * Chooses the place by the batch's result: a merge's folder is cut from its output path, per-file
 * results use outputFolder.
 */
#include "app/output_place.h"

#include "base/path.h"

OutputPlace OutputPlaceOf(const BatchOutcome& outcome) {
  switch (outcome.result) {
    case BatchResult::Merged:
      if (outcome.outputPath.empty()) return {};
      return {PathDirectory(outcome.outputPath), outcome.outputPath};
    case BatchResult::Converted:
    case BatchResult::ConvertedPartly:
    case BatchResult::Cancelled:
      return {outcome.outputFolder, u""};
    default: return {};
  }
}
