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
  std::vector<std::uint64_t> sizes;
  std::map<std::uint64_t, int> sizeCounts;
  for (const std::u16string& file : files) {
    sizes.push_back(platform::FileSize(file));
    ++sizeCounts[sizes.back()];
  }
  DuplicateInputs out;
  std::set<std::string> digests;
  std::set<std::pair<std::string, std::string>> invoices;
  std::vector<std::u16string> kept;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool ofd = PathExtensionLower(files[i]) == u".ofd";
    const bool sameSize = sizes[i] > 0 && sizeCounts[sizes[i]] > 1;
    bool duplicate = false;
    std::string bytes;
    if ((sameSize || ofd) && platform::ReadWholeFile(files[i], bytes) == platform::ReadStatus::Ok) {
      if (sameSize) {
        const std::string digest = platform::Hash(platform::HashKind::Sha256, bytes);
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
      kept.push_back(std::move(files[i]));
    }
  }
  files = std::move(kept);

  // Stems in the order first met, each with its PDF and OFD inputs.
  std::vector<std::u16string> stems;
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
