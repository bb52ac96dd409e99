// Reading one page of a multi-page TIFF without walking the pages in front
// of it. Qt's TIFF reader finds page k by following the chain of page
// directories from the first each time, so reading every page of a file of
// n pages walks n * n / 2 directories. The chain is walked here once; each
// page is then read through a view of the file whose header names that
// page's directory as the first.
#pragma once

#include <QFile>
#include <QIODevice>

#include <cstdint>
#include <vector>

namespace platform {

struct TiffDirectories {
  bool littleEndian = true;
  std::vector<std::uint32_t> offsets;  // of each page's directory, in order
};

// The directories of the classic TIFF open as `file`, at most `most` of
// them. Empty offsets for anything else: not a classic TIFF (a BigTIFF, say),
// or a chain that loops or leaves the file.
TiffDirectories ReadTiffDirectories(QFile& file, std::uint32_t most);

// `file` as a reader of its first page sees it, with the header's first
// directory replaced by `directory`. Read-only; opened unbuffered by the
// constructor. The file must stay open and unread by others while a read
// of the view runs.
class TiffPageView : public QIODevice {
 public:
  TiffPageView(QFile& file, const TiffDirectories& directories, std::uint32_t directory);
  bool isSequential() const override { return false; }
  qint64 size() const override { return file_.size(); }

 protected:
  qint64 readData(char* data, qint64 most) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile& file_;
  char first_[4];  // header bytes 4 to 7: the first directory's offset
};

}  // namespace platform
