/*
 * Turns the path one package file writes for another into the name of a real ZIP entry, and reads
 * entries as bounded XML. NormalisePath does the textual work, without looking at the package;
 * Resolve feeds it one base folder after another, asks the ZIP for each candidate, and falls back
 * to comparing name endings. ReadXml expects a name that Resolve has already settled.
 */
#include "ofd/ofd_package.h"

#include <vector>

#include "ofd/ofd_limits.h"

// Keeps the slash so that NormalisePath can append a reference directly: "Doc_0/Res.xml" gives
// "Doc_0/".
std::string_view EntryFolder(std::string_view entry) {
  const std::size_t slash = entry.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : entry.substr(0, slash + 1);
}

std::string NormalisePath(std::string_view folder, std::string_view reference) {
  std::string joined;
  bool absolute = !reference.empty() && (reference[0] == '/' || reference[0] == '\\');
  if (!absolute) joined.assign(folder);
  joined.append(reference);
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  std::string slashed;
  slashed.reserve(joined.size());
  // The views in `parts` point into `slashed`, so it must stay unchanged until `out` is built.
  for (char c : joined) slashed += c == '\\' ? '/' : c;
  rest = slashed;
  while (!rest.empty()) {
    const std::size_t cut = rest.find('/');
    const std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    // Empty parts come from leading, doubled or trailing slashes; dropping them gives "/a//b/" the
    // same result as "a/b".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return {};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty()) out += '/';
    out.append(part);
  }
  return out;
}

namespace {

// Folds ASCII letters only; the bytes of UTF-8 names pass through as they are.
std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string OfdPackage::Resolve(std::string_view folder, std::string_view reference,
                                std::string_view documentFolder) const {
  const std::string_view bases[] = {folder, std::string_view{}, documentFolder};
  for (std::string_view base : bases) {
    const std::string candidate = NormalisePath(base, reference);
    if (candidate.empty()) continue;
    if (const ZipEntry* e = zip_.Find(candidate)) return e->name;
  }
  // A folder level dropped or added: the one entry ending in the same last
  // two parts (or the same name, for a bare file name).
  const std::string whole = NormalisePath({}, reference);
  // A reference that climbs above the root when read from there, such as "../Res/a.png", gets no
  // search by ending.
  if (whole.empty()) return {};
  std::size_t cut = whole.rfind('/');
  if (cut != std::string::npos && cut > 0) {
    // For "a/b/c.xml" the last slash is at 3 and the one before at 1, so the tail starts at 2:
    // "b/c.xml".
    const std::size_t before = whole.rfind('/', cut - 1);
    cut = before == std::string::npos ? 0 : before + 1;
  } else {
    cut = 0;
  }
  const std::string tail = Folded(std::string_view(whole).substr(cut));
  const ZipEntry* found = nullptr;
  for (const ZipEntry& e : zip_.entries()) {
    const std::string name = Folded(e.name);
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
    // The ending must start at a folder boundary: "a.png" matches "Res/a.png" but not
    // "Res/ba.png".
    if (name.size() > tail.size() && name[name.size() - tail.size() - 1] != '/') continue;
    if (found) return {};  // ambiguous: better missing than wrong
    found = &e;
  }
  return found ? found->name : std::string{};
}

ZipStatus OfdPackage::ReadXml(const std::string& entry, platform::XmlElement& root) const {
  const ZipEntry* found = zip_.Find(entry);
  if (found && found->size > kMaxOfdXmlBytes) return ZipStatus::TooLarge;
  std::string bytes;
  const ZipStatus status = zip_.Read(entry, bytes);
  if (status != ZipStatus::Ok) return status;
  platform::XmlLimits limits;
  limits.maxDepth = kMaxOfdXmlDepth;
  limits.maxElements = kMaxOfdXmlElements;
  switch (platform::ParseXml(bytes, limits, root)) {
    case platform::XmlStatus::Ok: return ZipStatus::Ok;
    case platform::XmlStatus::TooLarge: return ZipStatus::TooLarge;
    default: return ZipStatus::Damaged;
  }
}
