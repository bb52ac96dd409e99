/*
 * Drops from a file list the PDFs whose mark names only other entries of that list. One pass
 * records the name and stem of every entry, including those before `from`, and a second decides
 * each file against those sets. Reading a mark means opening the file, so cheap name tests come
 * first and only PDFs that pass them are read.
 */
#include "app/own_outputs.h"

#include <unordered_set>

#include "app/merge_phase.h"
#include "base/format.h"
#include "base/path.h"
#include "pdf/merge/tool_mark.h"
#include "platform/fs.h"

namespace {

// The stem without the "(<n>)" an output is numbered with when its name was taken.
std::u16string_view UnnumberedStem(std::u16string_view stem) {
  if (!stem.ends_with(u')')) return stem;
  const std::size_t open = stem.rfind(u'(');
  // Empty brackets are no number: "a()" has `open` 1 and size 3, so it stays whole, while "a(2)"
  // gives "a".
  if (open == std::u16string_view::npos || open + 2 >= stem.size()) return stem;
  for (std::size_t i = open + 1; i + 1 < stem.size(); ++i)
    if (stem[i] < u'0' || stem[i] > u'9') return stem;
  return stem.substr(0, open);
}

// "<name>_合并", the stem a merged file is given.
bool HasMergedStem(std::u16string_view stem) {
  std::u16string_view suffix(kMergedSuffix);
  suffix.remove_suffix(4);  // ".pdf"
  return stem.ends_with(suffix);
}

}  // namespace

std::u16string OwnOutputsSkippedText(std::int32_t count) {
  return FormatText(u"已跳过 %d 个由本工具生成的PDF", count);
}

std::int32_t DropOwnOutputs(std::vector<std::u16string>& files, std::size_t from) {
  std::unordered_set<std::u16string> names;
  std::unordered_multiset<std::u16string> stemCounts;
  for (const std::u16string& file : files) {
    names.insert(platform::PathIdentityKey(PathFileName(file)));
    stemCounts.insert(platform::PathIdentityKey(PathStem(file)));
  }
  std::vector<std::u16string> kept;
  std::int32_t dropped = 0;
  std::vector<std::u16string> inputs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::u16string& file = files[i];
    bool own = false;
    if (i >= from && PathExtensionLower(file) == u".pdf") {
      const std::u16string stem = PathStem(file);
      const std::u16string_view unnumbered = UnnumberedStem(stem);
      // The file itself counts once, so a shared stem needs a count above 1; for "a(2)" beside
      // "a.jpg" a single hit on "a" is enough.
      const bool likely = stemCounts.count(platform::PathIdentityKey(stem)) > 1 ||
                          (unnumbered.size() != stem.size() &&
                           stemCounts.count(platform::PathIdentityKey(unnumbered)) > 0) ||
                          HasMergedStem(unnumbered);
      if (likely && ReadToolMark(file, inputs) && !inputs.empty()) {
        own = true;
        const std::u16string self = platform::PathIdentityKey(PathFileName(file));
        for (const std::u16string& input : inputs) {
          // One input missing from the list, or equal to the PDF's own name, keeps the file.
          const std::u16string key = platform::PathIdentityKey(input);
          if (key == self || names.count(key) == 0) own = false;
        }
      }
    }
    if (own) {
      ++dropped;
    } else {
      kept.push_back(std::move(file));
    }
  }
  files = std::move(kept);
  return dropped;
}
