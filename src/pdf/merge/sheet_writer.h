// Several pages to an A4 sheet: a merged file rewritten so that each of its
// pages becomes a form XObject placed in a cell of a sheet (sheet_layout.h).
// What a page prints goes with it: its content and resources, and its
// printing annotations drawn from their appearances; links stay clickable
// with their rectangles moved, and every destination into a page (the
// bookmarks among them) points at its place on its sheet. Objects the pages
// share (fonts, images) stay one object each.
#pragma once

#include <string>

#include "pdf/merge/sheet_layout.h"

struct SheetOptions {
  SheetLayout layout = SheetLayout::OnePerPage;
  bool cutLines = true;  // a thin grey dashed line between the cells of a shared sheet
};

// Reads the PDF at `path` (as the merge writes it) and writes it back laid
// out on sheets. True when written; false when it cannot be read or written
// (the file is then left as it was). OnePerPage leaves the file alone.
bool LayOutOnSheets(const std::u16string& path, const SheetOptions& options);

// The sheets' text for `bytes` (a PDF as the merge writes it); empty when it
// cannot be read.
std::string SheetsFromBytes(std::string bytes, const SheetOptions& options);
