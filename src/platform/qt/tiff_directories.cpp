/*
 * Walks a classic TIFF's chain of page directories once to collect their offsets, then serves the
 * file through a device whose header names a chosen directory as the first. The view takes its
 * byte order from that walk and patches the header bytes as they are read, so the file itself
 * stays unchanged. Both move the position of the QFile they are given, hence the seek before each
 * read.
 */
#include "platform/qt/tiff_directories.h"

#include <algorithm>
#include <unordered_set>

namespace platform {
namespace {

constexpr qint64 kFirstDirectoryAt = 4;  // in the header, after byte order and 42
constexpr qint64 kEntryBytes = 12;

bool ReadAt(QFile& file, qint64 at, char* out, qint64 bytes) {
  return file.seek(at) && file.read(out, bytes) == bytes;
}

std::uint32_t Number(const char* p, int bytes, bool little) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(p[little ? bytes - 1 - i : i]));
    value = (value << 8) | byte;
  }
  return value;
}

}  // namespace

TiffDirectories ReadTiffDirectories(QFile& file, std::uint32_t most) {
  TiffDirectories found;
  char head[8];
  if (!ReadAt(file, 0, head, sizeof head)) return found;
  if (head[0] == 'I' && head[1] == 'I') {
    found.littleEndian = true;
  } else if (head[0] == 'M' && head[1] == 'M') {
    found.littleEndian = false;
  } else {
    return found;
  }
  if (Number(head + 2, 2, found.littleEndian) != 42) return found;
  const qint64 size = file.size();
  std::unordered_set<std::uint32_t> seen;
  std::uint32_t next = Number(head + kFirstDirectoryAt, 4, found.littleEndian);
  while (next != 0 && found.offsets.size() < most) {
    char count[2], link[4];
    if (!seen.insert(next).second || !ReadAt(file, next, count, sizeof count)) return {};
    // The link follows a two-byte count and the entries: a directory at 8 with 10 entries has it
    // at 8 + 2 + 120 = 130.
    const qint64 linkAt = static_cast<qint64>(next) + 2 + kEntryBytes * Number(count, 2, found.littleEndian);
    if (linkAt + 4 > size || !ReadAt(file, linkAt, link, sizeof link)) return {};
    found.offsets.push_back(next);
    next = Number(link, 4, found.littleEndian);
  }
  return found;
}

TiffPageView::TiffPageView(QFile& file, const TiffDirectories& directories, std::uint32_t directory)
    : file_(file) {
  for (int i = 0; i < 4; ++i) {
    const int shift = directories.littleEndian ? 8 * i : 8 * (3 - i);
    first_[i] = static_cast<char>((directory >> shift) & 0xFF);
  }
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TiffPageView::readData(char* data, qint64 most) {
  const qint64 at = pos();
  if (!file_.seek(at)) return -1;
  const qint64 got = file_.read(data, most);
  // Patches only where the read overlaps bytes 4 to 7: four bytes read at 2 get data[2] and
  // data[3] replaced. A failed read (-1) leaves the range empty.
  for (qint64 p = std::max(at, kFirstDirectoryAt); p < std::min(at + got, kFirstDirectoryAt + 4); ++p)
    data[p - at] = first_[p - kFirstDirectoryAt];
  return got;
}

}  // namespace platform
