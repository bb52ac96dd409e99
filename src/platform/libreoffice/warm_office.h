// One LibreOffice kept running for a whole batch: started at the batch's first
// document, it converts every document of the batch, each on its own request
// with its own answer, and ends with the batch. It is driven over LibreOffice's
// UNO interface on a named pipe by office_bridge.py, a small program run by the
// system's Python with LibreOffice's Python bridge (python3-uno): that bridge
// ships with LibreOffice and needs no SDK to build against, and a child
// process of its own keeps a crash of LibreOffice out of ours.
//
// A document that LibreOffice fails on is reported failed and the office goes
// on; one that crashes it or outlasts the conversion time limit ends the
// office (its whole process group), and the next document starts a fresh one.
// The office keeps a private profile in a private folder of its own; when that
// folder is removed under it, the office is ended and the next document starts
// a fresh one. Converting thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::libreoffice {

enum class WarmResult {
  Converted,    // `output` written by LibreOffice
  Failed,       // this document failed; the caller reports it failed
  Unavailable,  // no kept office here (no bridge, no Python UNO, or it would
                // not start): the caller converts by one soffice run instead
};

// Converts the file `input` into the new file `output` (absolute paths) with
// the export filter `filter` ("writer_pdf_Export", "calc_pdf_Export",
// "impress_pdf_Export"), starting the office with `soffice` when none runs.
// `switchedOn` names the filter's settings set to true (comma-separated,
// "UseTaggedPDF,ExportBookmarks"), the others left as the filter has them.
// `csvOptions`, when not empty, has the input read by the text-CSV filter
// with those options (CsvImportOptions).
WarmResult WarmConvert(const std::string& soffice, const std::string& input, const std::string& output,
                       const char* filter, const std::string& switchedOn = {}, const std::string& csvOptions = {});

// Ends the kept office, if any, and forgets a failed start: the next batch
// tries again. Called when a batch ends.
void EndWarmOffice();

// The bridge script: beside the program, or in its installed place
// ../libexec/tolvex-pdf-tools/ next to the program's folder. Empty when none.
std::string FindOfficeBridge();

// `argv` run under the bridge's watch (office_bridge.py --run), which ends
// the program's whole process group once our process is gone; `argv`
// itself when the bridge or Python is missing.
std::vector<std::string> WatchedCommand(const std::vector<std::string>& argv);

// Tests: how many offices have been started so far, the process id of the
// running one's bridge (0 when none runs), and switching the kept office off
// (the per-file road then serves every document) or on again.
std::uint32_t WarmOfficeStartsForTesting();
int WarmOfficePidForTesting();
void SetWarmOfficeEnabledForTesting(bool enabled);

}  // namespace platform::libreoffice
