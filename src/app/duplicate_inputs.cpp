/*
 * Filters a merge's input list before conversion and builds the two notices about it.
 * DropDuplicateInputs first narrows the files by size and opening bytes, then walks the list once,
 * removing byte-identical files and repeated OFD invoices. A last pass over the files that remain
 * groups them by stem to find PDF and OFD pairs, which are reported but left in the list. The text
 * functions turn the resulting name lists into messages.
 */
#include "app/duplicate_inputs.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "base/format.h"
#include "base/path.h"
#include "ofd/ofd_invoice_number.h"
#include "platform/crypto.h"
#include "platform/fs.h"

namespace {

// Two files of equal size that differ within this many opening bytes are told apart without
// reading either one whole.
constexpr std::size_t kComparedHeadBytes = 4096;

std::u16string Joined(const std::vector<std::u16string>& parts, std::u16string_view between) {
  std::u16string out;
  for (const std::u16string& part : parts) {
    if (!out.empty()) out.append(between);
    out.append(part);
  }
  return out;
}

}  // namespace

DuplicateInputs DropDuplicateInputs(std::vector<std::u16string>& files) {
  // Only files that agree in size and in their first bytes can be identical:
  // the others are never read whole, nor hashed.
  std::vector<std::pair<std::uint64_t, std::string>> heads;
  // Files per size. A size seen once rules out an identical partner, so that file's head is not
  // read.
  std::map<std::uint64_t, int> sizeCounts;
  for (const std::u16string& file : files) {
    heads.emplace_back(platform::FileSize(file), std::string());
    ++sizeCounts[heads.back().first];
  }
  std::map<std::pair<std::uint64_t, std::string>, int> headCounts;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Empty files are passed over here, so two of them are not reported as copies of each other.
    if (heads[i].first == 0 || sizeCounts[heads[i].first] < 2) continue;
    if (platform::ReadFileHead(files[i], kComparedHeadBytes, heads[i].second) == platform::ReadStatus::Ok)
      ++headCounts[heads[i]];
  }
  DuplicateInputs out;
  std::set<std::string> digests;
  std::set<std::pair<std::string, std::string>> invoices;
  std::vector<std::u16string> kept;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool ofd = PathExtensionLower(files[i]) == u".ofd";
    // A file skipped above was never counted under its size and head, so the lookup misses and it
    // is not hashed.
    auto counted = headCounts.find(heads[i]);
    const bool alike = counted != headCounts.end() && counted->second > 1;
    bool duplicate = false;
    std::string bytes;
    // An OFD is read even when no other file looks like it, because one invoice can arrive as
    // files with different bytes.
    if ((alike || ofd) && platform::ReadWholeFile(files[i], bytes) == platform::ReadStatus::Ok) {
      if (alike) {
        const std::string digest = platform::Hash(platform::HashKind::Sha256, bytes);
        // insert reports false for a digest already seen, so the first copy in list order stays.
        // An empty digest proves nothing and the file is kept.
        duplicate = !digest.empty() && !digests.insert(digest).second;
      }
      OfdInvoiceNumber number;
      if (!duplicate && ofd && ReadOfdInvoiceNumber(bytes, number)) {
        duplicate = !invoices.emplace(std::move(number.code), std::move(number.number)).second;
      }
    }
    if (duplicate) {
      out.skipped.push_back(PathFileName(files[i]));
    } else {
      // The path is moved out, so files holds spent strings until kept replaces it after the loop.
      kept.push_back(std::move(files[i]));
    }
  }
  files = std::move(kept);

  // Stems in the order first met, each with its PDF and OFD inputs.
  std::vector<std::u16string> stems;
  // The kinds are bits: a.pdf sets 1 and a.ofd sets 2, giving 3 for the pair, while two PDFs of
  // one stem stay at 1.
  std::map<std::u16string, std::pair<std::vector<std::u16string>, int>> byStem;  // names, kinds seen (1 PDF, 2 OFD)
  for (const std::u16string& file : files) {
    const std::u16string extension = PathExtensionLower(file);
    const int kind = extension == u".pdf" ? 1 : extension == u".ofd" ? 2 : 0;
    if (kind == 0) continue;
    const std::u16string key = platform::PathIdentityKey(PathStem(file));
    auto [at, fresh] = byStem.try_emplace(key);
    if (fresh) stems.push_back(key);
    at->second.first.push_back(PathFileName(file));
    at->second.second |= kind;
  }
  for (const std::u16string& stem : stems) {
    const auto& [names, kinds] = byStem[stem];
    if (kinds == 3) out.possible.push_back(Joined(names, u"、"));
  }
  return out;
}

std::u16string DuplicatesSkippedText(const std::vector<std::u16string>& names) {
  return FormatText(u"已跳过重复的发票：%s", Joined(names, u"、"));
}

std::u16string PossibleDuplicatesText(const std::vector<std::u16string>& groups) {
  return FormatText(u"可能是同一张发票：%s", Joined(groups, u"；"));
}
