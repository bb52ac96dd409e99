// The ZIP container of an OFD package, read in memory: the central directory,
// stored and deflated entries, every size and offset checked against the
// bytes, nothing written anywhere. The bytes handed to Open must outlive the
// package.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ZipEntry {
  std::string name;  // as stored, '/'-separated
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localHeader = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
};

enum class ZipStatus { Ok, Damaged, TooLarge, Missing };

class ZipPackage {
 public:
  // Reads the central directory. Damaged when there is none or it does not
  // fit the bytes; TooLarge past kMaxOfdEntries, or when the sizes declared
  // pass kMaxOfdEntryBytes, kMaxOfdInflateRatio or the package's inflate
  // budget (ofd_limits.h).
  ZipStatus Open(std::string_view bytes);

  const std::vector<ZipEntry>& entries() const { return entries_; }

  // The entry of exactly this name, else the one whose name differs only in
  // ASCII case, else null.
  const ZipEntry* Find(std::string_view name) const;

  // Inflates one entry into `data` and checks its size and CRC. Missing for
  // no entry of that name (Find's rules); Damaged when the data does not
  // match its directory record; TooLarge when the package's whole inflate
  // budget would be passed.
  ZipStatus Read(std::string_view name, std::string& data) const;

 private:
  std::string_view bytes_;
  std::vector<ZipEntry> entries_;
  std::uint64_t budget_ = 0;  // bytes all reads together may inflate to
  mutable std::uint64_t inflated_ = 0;
};
