/*
 * Open searches backward for the end record, walks the central directory it points to, turns the
 * file records into entries and then sets the inflate budget. Read looks an entry up with Find,
 * locates its data through the local header, copies or inflates it and compares the CRC. Read
 * relies on the offset checks made by Open, and it adds to inflated_ although it is const, so
 * reading one entry twice is charged twice.
 */
#include "ofd/zip_package.h"

#include <zlib.h>

#include <algorithm>

#include "ofd/ofd_limits.h"

namespace {

// Little-endian, n up to 4, with no bounds check here: callers establish the range first. The
// bytes 50 4b 05 06 give 0x06054b50.
std::uint32_t Le(std::string_view b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

constexpr std::size_t kEndRecord = 22;
constexpr std::size_t kDirectoryRecord = 46;
constexpr std::size_t kLocalHeader = 30;

}  // namespace

ZipStatus ZipPackage::Open(std::string_view bytes) {
  bytes_ = bytes;
  entries_.clear();
  inflated_ = 0;
  if (bytes.size() < kEndRecord) return ZipStatus::Damaged;
  // The end record sits in the last 64 KiB + 22 bytes (its comment is at most 65535 bytes).
  std::size_t end = std::string_view::npos;
  const std::size_t lowest = bytes.size() > 65557 ? bytes.size() - 65557 : 0;
  // The test sees at before the decrement, so the body runs from size - 22 down to lowest
  // inclusive; a 22-byte input gets a single try at 0.
  for (std::size_t at = bytes.size() - kEndRecord + 1; at-- > lowest;) {
    if (Le(bytes, at, 4) == 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) return ZipStatus::Damaged;
  const std::uint32_t count = Le(bytes, end + 10, 2);
  const std::uint64_t directorySize = Le(bytes, end + 12, 4);
  const std::uint64_t directory = Le(bytes, end + 16, 4);
  if (count > kMaxOfdEntries) return ZipStatus::TooLarge;
  if (directory > end || directorySize > end - directory) return ZipStatus::Damaged;
  std::uint64_t declared = 0;
  std::size_t at = static_cast<std::size_t>(directory);
  const std::size_t limit = static_cast<std::size_t>(directory + directorySize);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (limit - at < kDirectoryRecord || Le(bytes, at, 4) != 0x02014b50) return ZipStatus::Damaged;
    const std::uint32_t flags = Le(bytes, at + 8, 2);
    ZipEntry e;
    e.method = static_cast<std::uint16_t>(Le(bytes, at + 10, 2));
    e.crc = Le(bytes, at + 16, 4);
    e.compressedSize = Le(bytes, at + 20, 4);
    e.size = Le(bytes, at + 24, 4);
    const std::size_t nameLength = Le(bytes, at + 28, 2);
    const std::size_t skip = nameLength + Le(bytes, at + 30, 2) + Le(bytes, at + 32, 2);
    e.localHeader = Le(bytes, at + 42, 4);
    // Keeps at <= limit for the next record, so limit - at cannot wrap.
    if (limit - at - kDirectoryRecord < skip) return ZipStatus::Damaged;
    e.name.assign(bytes.substr(at + kDirectoryRecord, nameLength));
    at += kDirectoryRecord + skip;
    if (!e.name.empty() && e.name.back() == '/') continue;  // a folder
    // Encrypted entries cannot be read; an OFD package never has them.
    if ((flags & 1) != 0 || (e.method != 0 && e.method != 8)) return ZipStatus::Damaged;
    if (e.method == 0 && e.size != e.compressedSize) return ZipStatus::Damaged;
    // Entry data must lie before the directory; this also lets Read subtract the header offset
    // from the total size without wrapping.
    if (e.localHeader >= directory || e.compressedSize > directory - e.localHeader) return ZipStatus::Damaged;
    if (e.size > kMaxOfdEntryBytes) return ZipStatus::TooLarge;
    // The division rounds down: if the ratio were 100, 10 packed bytes could declare 1099 bytes
    // but not 1100, once above the floor.
    if (e.size > kOfdRatioFloor && e.size / kMaxOfdInflateRatio > e.compressedSize) return ZipStatus::TooLarge;
    declared += e.size;
    entries_.push_back(std::move(e));
  }
  budget_ = std::min<std::uint64_t>(kMaxOfdInflatedBytes, kOfdInflateSlack + kOfdInflatePerByte * bytes.size());
  if (declared > budget_) return ZipStatus::TooLarge;
  return ZipStatus::Ok;
}

const ZipEntry* ZipPackage::Find(std::string_view name) const {
  for (const ZipEntry& e : entries_) {
    if (e.name == name) return &e;
  }
  for (const ZipEntry& e : entries_) {
    if (SameFolded(e.name, name)) return &e;
  }
  return nullptr;
}

ZipStatus ZipPackage::Read(std::string_view name, std::string& data) const {
  data.clear();
  const ZipEntry* e = Find(name);
  if (!e) return ZipStatus::Missing;
  if (inflated_ + e->size > budget_) return ZipStatus::TooLarge;
  const std::size_t header = static_cast<std::size_t>(e->localHeader);
  if (bytes_.size() - header < kLocalHeader || Le(bytes_, header, 4) != 0x04034b50) return ZipStatus::Damaged;
  // The local header carries its own name and extra lengths, which may differ from the
  // directory's, so the start of the data is computed from these.
  const std::size_t start = header + kLocalHeader + Le(bytes_, header + 26, 2) + Le(bytes_, header + 28, 2);
  if (start > bytes_.size() || bytes_.size() - start < e->compressedSize) return ZipStatus::Damaged;
  const std::string_view packed = bytes_.substr(start, static_cast<std::size_t>(e->compressedSize));
  // Charged before the work, so a read that fails below still uses up budget.
  inflated_ += e->size;
  if (e->method == 0) {
    data.assign(packed);
  } else {
    data.resize(static_cast<std::size_t>(e->size));
    z_stream z{};
    // Negative window bits select raw deflate, the form ZIP stores, without a zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return ZipStatus::TooLarge;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(data.data());
    z.avail_out = static_cast<uInt>(data.size());
    int rc = inflate(&z, Z_FINISH);
    // More output than declared is damage: one spare byte tells.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) {
      unsigned char spare;
      z.next_out = &spare;
      z.avail_out = 1;
      rc = inflate(&z, Z_FINISH);
      // A filled spare byte proves excess output; an untouched one lets a stream that only had its
      // end marker left finish normally.
      if (z.avail_out == 0) rc = Z_DATA_ERROR;
    }
    // A stream may also end early: 8 bytes where 10 were declared give Z_STREAM_END but fail on
    // total_out.
    const bool whole = rc == Z_STREAM_END && z.total_out == e->size;
    inflateEnd(&z);
    if (!whole) {
      data.clear();
      return ZipStatus::Damaged;
    }
  }
  if (crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())) != e->crc) {
    data.clear();
    return ZipStatus::Damaged;
  }
  return ZipStatus::Ok;
}
