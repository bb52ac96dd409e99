// The tolvex-pdf binary under test and the way to run it.
#pragma once

#include <string>

#include "base/text.h"
#include "support/process.h"

inline std::u16string TolvexPdfPath() {
#ifdef _WIN32
  return BesideTestProgram(u"tolvex-pdf.exe");
#else
  return Utf8ToUtf16(TOLVEX_PDF_EXE);
#endif
}
