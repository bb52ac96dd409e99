// The same invoice twice in one merge: a file added again from another
// folder, or the same OFD invoice downloaded twice, would be printed and
// reimbursed twice. A merge keeps the first of byte-identical inputs (by
// SHA-256) and of OFD invoices with one invoice code and number, and names
// the others; a PDF and an OFD of one stem may be one invoice in two forms,
// which only the user can tell, so both stay and are named.
#pragma once

#include <string>
#include <vector>

struct DuplicateInputs {
  std::vector<std::u16string> skipped;   // file names of the inputs left out, in input order
  // Per stem that names both a PDF and an OFD input: those file names, "、"
  // between them; in the order of each stem's first input.
  std::vector<std::u16string> possible;
};

// Removes the duplicates from `files`, the rest keeping their order. Only
// files that share their size and first bytes with another are read whole
// for the hash; every OFD is read for its number. A file that cannot be read is no duplicate (its
// conversion says what is wrong with it).
DuplicateInputs DropDuplicateInputs(std::vector<std::u16string>& files);

// "已跳过重复的发票：%s", the names with "、" between them.
std::u16string DuplicatesSkippedText(const std::vector<std::u16string>& names);
// "可能是同一张发票：%s", the groups with "；" between them.
std::u16string PossibleDuplicatesText(const std::vector<std::u16string>& groups);
