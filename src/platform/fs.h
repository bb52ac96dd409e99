// The file-system seam: everything the core asks of files and folders.
// Paths are UTF-16; the backends convert at the operating-system edge (UTF-8
// losslessly on Linux, wchar_t on Windows). None of these functions throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ReadStatus {
  Ok,
  OpenFailed,  // missing, not readable, or not a regular file (a folder, FIFO, socket, device)
  BadSize,     // empty, or 4 GiB and more (a 32-bit size cannot hold it)
  ReadFailed,  // the read delivered less than the size
  // Windows: another program holds the file open without sharing reading
  // (a sharing violation). Linux has no such lock, so never there.
  InUse,
};

// What tells one version of a file from another: the file itself (volume
// and file number), its size and its last write time. Two equal stamps taken
// at two times say the file was neither replaced nor written in between, as
// far as the system's times tell.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::uint64_t written = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Reads the whole file into `data` with shared read access. Only a regular
// file is read; anything else fails at once (it is never opened in a way
// that could wait for a writer). On failure `data` is left empty. With
// `stamp`, the stamp of the file read is stored there. With `stop`, the file
// is read in blocks of kStoppableReadBlock and `stop` asked before each: when
// it says true the read ends as ReadFailed.
inline constexpr std::size_t kStoppableReadBlock = 4 << 20;
ReadStatus ReadWholeFile(const std::u16string& path, std::string& data, FileStamp* stamp = nullptr,
                         bool (*stop)() = nullptr);

// Reads at most `maxBytes` from the start (Head) or the end (Tail) of the
// regular file at `path` into `data` (all of a shorter file). Ok also for an
// empty file; the other statuses as for ReadWholeFile, `data` then empty.
enum class FilePart { Head, Tail };
ReadStatus ReadFilePart(const std::u16string& path, std::size_t maxBytes, FilePart part, std::string& data);
inline ReadStatus ReadFileHead(const std::u16string& path, std::size_t maxBytes, std::string& data) {
  return ReadFilePart(path, maxBytes, FilePart::Head, data);
}
inline ReadStatus ReadFileTail(const std::u16string& path, std::size_t maxBytes, std::string& data) {
  return ReadFilePart(path, maxBytes, FilePart::Tail, data);
}

// Whether another program holds the file so that it cannot be read
// (ReadStatus::InUse: Windows only). For telling a failure's cause after it.
inline bool HeldByAnotherProgram(const std::u16string& path) {
  std::string probe;
  return ReadFileHead(path, 1, probe) == ReadStatus::InUse;
}

// Why a create, write or move of a file failed, as far as the system says.
enum class WriteFailure : std::uint8_t {
  Other,
  NoAccess,  // the folder or file is read-only, or we have no right to write there
  DiskFull,  // no space left on the volume, or the user's quota is spent
  InUse,     // another program holds the file (Windows: a sharing violation)
};

// The cause of the last failed create, write, commit or move on this thread
// (WriteWholeFile, WriteNewFile, PiecewiseFile, MoveFileNoReplace), as errno
// is: read it right after the failure. ClearWriteFailure sets it to Other, so
// that a failure that was no write (a check that refused) is not taken for
// an earlier one.
WriteFailure LastWriteFailure();
void ClearWriteFailure();

// A regular file's bytes mapped read-only: the system brings in only the
// pages that are read, and holds them as part of its file cache. On Windows
// nobody may write the file while it is mapped. On Linux a page the file no
// longer has (it was shortened meanwhile) reads as zeros, and `damaged`
// says so, instead of the process being ended.
class FileMapping {
 public:
  FileMapping(const char* data, std::size_t size, const FileStamp& stamp, std::intptr_t token)
      : data_(data), size_(size), stamp_(stamp), token_(token) {}
  ~FileMapping();
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  std::string_view view() const { return std::string_view(data_, size_); }
  const FileStamp& stamp() const { return stamp_; }
  bool damaged() const;

 private:
  const char* data_;
  std::size_t size_;
  FileStamp stamp_;
  std::intptr_t token_;  // the system's hold on the mapping
};

// Maps the whole regular file at `path` when it is one ReadWholeFile would
// read and the system can map it (on Windows: on a fixed local drive); null
// otherwise, and ReadWholeFile then reads it or says why not.
std::shared_ptr<const FileMapping> MapWholeFile(const std::u16string& path);

// Creates or truncates `path` and writes `data` in one go, holding the file
// exclusively (no other opener) while writing. True only when every byte was
// written. A failed write leaves the file as it stands.
bool WriteWholeFile(const std::u16string& path, std::string_view data);

// Like WriteWholeFile, but refuses (returns false, touches nothing) when
// anything already exists under `path`.
bool WriteNewFile(const std::u16string& path, std::string_view data);

// A file written piece by piece, so that a large output never has to be
// held whole. Create makes the file as WriteWholeFile does (an existing file
// is emptied) and holds it exclusively until Commit. A file that is not
// committed, or whose writes or close failed, is removed (unless it was
// there before and is no regular file): what a failed write leaves is never
// mistaken for a finished file.
class PiecewiseFile {
 public:
  PiecewiseFile() = default;
  ~PiecewiseFile();
  PiecewiseFile(const PiecewiseFile&) = delete;
  PiecewiseFile& operator=(const PiecewiseFile&) = delete;

  bool Create(const std::u16string& path);
  // Like Create, but refuses (touches nothing) when anything exists under
  // `path`: for a scratch file that is never committed.
  bool CreateNew(const std::u16string& path);
  // False once any write failed; later writes are not tried.
  bool Write(std::string_view bytes);
  // The pieces one after the other, in as few calls as the system allows.
  bool Write(const std::vector<std::string_view>& pieces);
  // Appends to `out` every byte written into this file so far.
  bool CopyInto(PiecewiseFile& out);
  enum class CopyStatus {
    Copied,
    SourceUnreadable,  // not opened, another stamp (replaced or written since), fewer bytes, a read error
    WriteFailed,
  };
  // Appends `length` bytes from `offset` of the file at `path`, in the
  // kernel where the system can, when that file still has the stamp
  // `stamp`. After a failure later writes are not tried. The file stays
  // open for the next call naming it, until another file is named or this
  // one is committed.
  CopyStatus CopyFromFile(const std::u16string& path, const FileStamp& stamp, std::uint64_t offset,
                          std::uint64_t length);
  // Closes the file. True when it was created and every byte was written.
  bool Commit();

 private:
  bool Open(const std::u16string& path, bool mustBeNew);
  void Discard();

  // Appends `length` bytes from `offset` of the open file `from`.
  CopyStatus CopyRange(std::intptr_t from, std::uint64_t offset, std::uint64_t length);
  void CloseSource();

  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  std::u16string path_;
  bool ok_ = false;
  std::intptr_t source_ = -1;   // the file CopyFromFile last opened
  std::u16string sourcePath_;
};

// The size of the file at `path`; 0 when it cannot be told.
std::uint64_t FileSize(const std::u16string& path);
// The stamp of the regular file at `path` now; false when there is none
// (missing, a folder or device, no access).
bool StampOfFile(const std::u16string& path, FileStamp& stamp);

struct FileAttributes {
  bool isFolder = false;
};

// False when the attributes query fails for any reason (missing, no access).
bool QueryAttributes(const std::u16string& path, FileAttributes* attributes);
inline bool PathExists(const std::u16string& path) { return QueryAttributes(path, nullptr); }
bool IsFolder(const std::u16string& path);

enum class MoveStatus { Moved, TargetExists, Failed };

// Moves a file, copying across volumes when it must, and never replaces
// anything at `to`: when `to` exists both files stay as they were. The moved
// file gets the permissions its new folder gives to files created in it
// (Windows: its access list is reset to the inherited entries only).
MoveStatus MoveFileNoReplace(const std::u16string& from, const std::u16string& to);

// The road of a move across volumes (open so that tests walk it on one): the
// file is copied under a name of its own beside `to` (PartialFileName,
// created exclusively and registered for the interruption cleanup), then
// linked or renamed into place without replacing anything. At every moment
// `to` holds the whole file or nothing. The source goes once it is placed.
MoveStatus CopyFileIntoPlace(const std::u16string& from, const std::u16string& to);

// The name of such a copy while it is written: hidden, in the folder of
// `target`, named after this process and the attempt (0, 1, ... up to
// kPartialNameTries - 1), so no two writers share one.
inline constexpr int kPartialNameTries = 100;
std::u16string PartialFileName(const std::u16string& target, int attempt);

bool RemoveFile(const std::u16string& path);

// Creates one folder. Fails when anything (a folder, a file, a link) already
// has the name. With `privateToUser` only the current user may enter it.
bool CreateFolder(const std::u16string& path, bool privateToUser = false);

// Removes a folder only when it is empty.
bool RemoveEmptyFolder(const std::u16string& path);

// `path` made absolute the way the system resolves a relative name, so that
// an office suite (which resolves against its own folder) and every printed
// path see the file the user meant. Windows: GetFullPathNameW against the
// current folder (which also folds "." and ".." and turns "/" into "\").
// Linux: the current folder and "/" put in front of a relative path. An
// absolute path, an empty one, or one that cannot be resolved comes back as
// it is.
std::u16string AbsolutePath(const std::u16string& path);

// Removes a folder and everything below it. Links (and on Windows junctions)
// are removed themselves, never followed. True when the folder is gone.
bool RemoveFolderTree(const std::u16string& path);

// The user's temporary folder, ending in a separator.
std::u16string TempPath();

std::uint32_t ProcessId();

// Milliseconds since the system started.
std::uint64_t TickCount64();

// The form under which this platform's file system tells two paths apart:
// on Linux the path itself (names are case-sensitive, a.jpg and A.jpg are two
// files); on Windows its ASCII case folding (only A to Z are mapped, as the
// duplicate rule of the input list has always done). Two paths name the same
// entry for the input list exactly when their keys are equal.
std::u16string PathIdentityKey(std::u16string_view path);

struct FolderEntry {
  std::u16string name;  // the file name only
  bool isFolder = false;
};

// One-level listing of `folder` for the pattern "*" + extension (extension with
// its dot). The extension matches the long name with ASCII case folding, as on
// Windows; a match through an 8.3 short name alone does not count.
// Hidden files are included; "." and ".." never appear. An unreadable or
// missing folder lists nothing.
std::vector<FolderEntry> ListFolder(const std::u16string& folder, std::u16string_view extension);

// Reads an environment variable with the contract of GetEnvironmentVariableA:
// 0 when it is not set or empty; when the value and its terminating NUL fit in
// `size` bytes, they are copied and the value's length is returned; otherwise
// the size needed (with the NUL) is returned and `buffer` is not written.
std::uint32_t GetEnvironment(const char* name, char* buffer, std::uint32_t size);

}  // namespace platform
