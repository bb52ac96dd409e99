// The command line: tolvex-pdf [-m|--merge] [-n|--name NAME] [-o|--output FILE]
// [-v|--verbose] [--office-timeout SECONDS] [--password-file FILE | --password-stdin]
// [--encrypt-password-file FILE] [--page-size S] [--orientation O] [--fit F]
// [--margin MM] [--size Z] [--sheet 1|2|4] [--no-cut-lines] [--] INPUT...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/image_options.h"
#include "pdf/merge/sheet_writer.h"

struct CliOptions {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  bool merge = false;
  bool verbose = false;  // the merge's diagnostic lines to standard error
  bool nameGiven = false;
  std::u16string name;
  std::u16string output;  // empty: beside the first input
  std::u16string passwordFile;         // passwords for locked PDFs, one a line
  bool passwordStdin = false;          // the same, from standard input
  std::u16string encryptPasswordFile;  // its first line protects the output
  std::uint32_t officeTimeoutSeconds = 0;  // 0: the default
  ImageOptions imageOptions;
  SheetOptions sheets;  // --sheet N, --no-cut-lines
  bool shareIdenticalObjects = true;  // false: --no-shared-objects
  std::vector<std::u16string> inputs;
  std::u16string error;  // the usage error, in Chinese
};

CliOptions ParseCliOptions(const std::vector<std::u16string>& arguments);

std::u16string CliUsage();
std::u16string CliHelp();
