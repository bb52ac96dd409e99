// The version of the LibreOffice installation a soffice belongs to, read from
// the installation's own bootstrap settings beside the real program.
#include <limits.h>
#include <stdlib.h>

#include <string_view>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/libreoffice/soffice.h"

namespace platform::libreoffice {

std::string OfficeVersionFromBootstrap(std::string_view bootstraprc) {
  constexpr std::string_view kKey = "ProductKey=";
  std::size_t at = 0;
  while (at < bootstraprc.size()) {
    std::size_t end = bootstraprc.find('\n', at);
    if (end == std::string_view::npos) end = bootstraprc.size();
    std::string_view line = bootstraprc.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    // "ProductKey=LibreOffice 7.4": the last word, which must be MAJOR.MINOR
    // (digits only: it goes into a settings file as it is).
    const std::size_t space = line.rfind(' ');
    const std::string_view word = space == std::string_view::npos ? line.substr(kKey.size()) : line.substr(space + 1);
    const std::size_t dot = word.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == word.size() || dot > 4 || word.size() - dot > 5) {
      return {};
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (i != dot && (word[i] < '0' || word[i] > '9')) return {};
    }
    return std::string(word);
  }
  return {};
}

std::string OfficeVersion(const std::string& soffice) {
  char resolved[PATH_MAX];
  if (soffice.empty() || !::realpath(soffice.c_str(), resolved)) return {};
  std::string program(resolved);
  program.erase(program.rfind('/') + 1);
  std::string text;
  if (ReadWholeFile(Utf8ToUtf16(program + "bootstraprc"), text) != ReadStatus::Ok) return {};
  return OfficeVersionFromBootstrap(text);
}

}  // namespace platform::libreoffice
