/*
 * Creates the process-wide decode budget on first use and shares it.
 */
#include "convert/decode_budget.h"

DecodeBudget& ProcessDecodeBudget() {
  static DecodeBudget budget(kDecodeBudgetBytes);
  return budget;
}
