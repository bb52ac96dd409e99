// ZIP files written in a test, entry by entry, stored or deflated, with the
// records' fields open to damage on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ZipBuilderEntry {
  std::string name;
  std::string data;
  bool deflate = true;
  // Written into the records in place of the true values when set.
  std::int64_t declaredSize = -1;
  std::int64_t declaredCrc = -1;
  std::uint16_t flags = 0;
};

class ZipBuilder {
 public:
  ZipBuilder& Add(std::string name, std::string data, bool deflate = true);
  ZipBuilder& Add(ZipBuilderEntry entry);
  std::string Build() const;

 private:
  std::vector<ZipBuilderEntry> entries_;
};

// A minimal OFD package: OFD.xml, Doc_0/Document.xml with one page of box
// `box`, Doc_0/PublicRes.xml with the given resources, and the page's content
// units, plus `extra` entries.
std::string BuildOfdPackage(std::string_view pageUnits, std::string_view resources = "",
                            std::vector<ZipBuilderEntry> extra = {}, std::string_view box = "0 0 100 50");

// The namespace declaration every fixture's root carries.
inline constexpr std::string_view kOfdNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
