// Windows file-system backend: whole files written at once, and the file
// written piece by piece with its range copies from other files.
#include "platform/fs.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/fs_private.h"
#include "platform/win32/wide.h"

namespace platform {

using detail::Handle;
using detail::NoteWriteFailure;
using detail::OpenDiskFileForReading;
using detail::StampOf;

namespace {

// One value per thread, so a thread only ever reads the cause of its own last failure. A
// successful write does not reset it; it stays until the next failure or ClearWriteFailure.
thread_local WriteFailure lastWriteFailure = WriteFailure::Other;

// Takes ownership of `raw`, which may be the invalid handle of a failed CreateFileW: the error is
// then still the thread's last one and is noted here. Empty data writes nothing and succeeds,
// leaving an empty file.
bool WriteHandle(HANDLE raw, std::string_view data) {
  Handle file(raw);
  if (!file.valid()) {
    NoteWriteFailure();
    return false;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    // WriteFile counts in a DWORD, so larger data goes in blocks of at most 1 GiB: 2.5 GiB is
    // written as 1, 1 and 0.5 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.h, data.data() + done, chunk, &written, nullptr) || written != chunk) {
      NoteWriteFailure();
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

// Only the calling thread's cause is set, and codes not listed here count as Other.
void detail::NoteWriteFailure() {
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED: lastWriteFailure = WriteFailure::NoAccess; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: lastWriteFailure = WriteFailure::DiskFull; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: lastWriteFailure = WriteFailure::InUse; break;
    default: lastWriteFailure = WriteFailure::Other; break;
  }
}

WriteFailure LastWriteFailure() { return lastWriteFailure; }
void ClearWriteFailure() { lastWriteFailure = WriteFailure::Other; }

// CREATE_ALWAYS empties an existing file before the first byte is written, and share mode 0 keeps
// others from opening it meanwhile.
bool WriteWholeFile(const std::u16string& path, std::string_view data) {
  return WriteHandle(CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), data);
}

// A file that was never committed is deleted here.
PiecewiseFile::~PiecewiseFile() { Discard(); }

bool PiecewiseFile::Create(const std::u16string& path) { return Open(path, false); }
bool PiecewiseFile::CreateNew(const std::u16string& path) { return Open(path, true); }

bool PiecewiseFile::Open(const std::u16string& path, bool mustBeNew) {
  // An unfinished earlier file is closed and deleted first, even if the new one then cannot be
  // created.
  Discard();
  // Read access is needed as well because CopyInto reads this file back through the same handle.
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         mustBeNew ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    NoteWriteFailure();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  size_ = 0;
  path_ = path;
  ok_ = true;
  return true;
}

// The copy runs on `out`, so a failed read or write marks `out` as failed, not this file. Reading
// through to size_ also leaves this handle's file pointer at the end, where the next Write
// continues.
bool PiecewiseFile::CopyInto(PiecewiseFile& out) {
  if (!ok_ || !out.ok_) return false;
  return out.CopyRange(handle_, 0, size_) == CopyStatus::Copied;
}

PiecewiseFile::CopyStatus PiecewiseFile::CopyFromFile(const std::u16string& path, const FileStamp& stamp,
                                                      std::uint64_t offset, std::uint64_t length) {
  if (!ok_) return CopyStatus::WriteFailed;
  // The source stays open between calls, so successive ranges of one file cost one open. Its stamp
  // is compared only on opening: the handle shares reading only, so nobody can open the file for
  // writing while it is held.
  if (source_ == -1 || sourcePath_ != path) {
    CloseSource();
    HANDLE h = OpenDiskFileForReading(path);
    FileStamp now;
    if (h != INVALID_HANDLE_VALUE) {
      source_ = reinterpret_cast<std::intptr_t>(h);
      sourcePath_ = path;
    }
    if (h == INVALID_HANDLE_VALUE || !StampOf(h, now) || now != stamp) {
      CloseSource();
      // A source that is missing or has changed spoils the whole output: later writes fail and
      // Commit deletes the file. The noted write failure is left alone, since no write failed.
      ok_ = false;
      return CopyStatus::SourceUnreadable;
    }
  }
  return CopyRange(source_, offset, length);
}

PiecewiseFile::CopyStatus PiecewiseFile::CopyRange(std::intptr_t from, std::uint64_t offset, std::uint64_t length) {
  if (!ok_) return CopyStatus::WriteFailed;
  HANDLE h = reinterpret_cast<HANDLE>(from);
  // At most 4 MiB at a time: 10 MiB goes as 4, 4 and 2. A length of 0 skips the loop and counts as
  // copied.
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 4u << 20)), '\0');
  std::uint64_t at = offset;
  const std::uint64_t end = offset + length;
  while (at < end) {
    // The OVERLAPPED only carries the position; the handle is synchronous, so ReadFile still
    // waits. Position 0x100000010 splits into OffsetHigh 1 and Offset 0x10.
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(end - at, buffer.size()));
    DWORD got = 0;
    // Reading nothing means the source ended before the range did. A short read is fine, as `at`
    // advances by what arrived.
    if (!ReadFile(h, buffer.data(), want, &got, &where) || got == 0) {
      ok_ = false;
      return CopyStatus::SourceUnreadable;
    }
    at += got;
    if (!Write(std::string_view(buffer.data(), got))) return CopyStatus::WriteFailed;
  }
  return CopyStatus::Copied;
}

void PiecewiseFile::CloseSource() {
  if (source_ != -1) CloseHandle(reinterpret_cast<HANDLE>(source_));
  source_ = -1;
  sourcePath_.clear();
}

// ok_ stays false after the first failure, so a caller may issue many writes and learn the outcome
// from Commit.
bool PiecewiseFile::Write(std::string_view bytes) {
  if (!ok_) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  std::size_t done = 0;
  while (ok_ && done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    ok_ = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
    if (!ok_) NoteWriteFailure();
    done += written;
    size_ += written;
  }
  return ok_;
}

bool PiecewiseFile::Write(const std::vector<std::string_view>& pieces) {
  for (std::string_view piece : pieces) {
    if (!Write(piece)) return false;
  }
  return ok_;
}

// Success requires every earlier step and the close itself to have succeeded; otherwise the file
// is deleted.
bool PiecewiseFile::Commit() {
  CloseSource();
  if (handle_ == -1) return false;
  const bool closed = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  if (!closed) NoteWriteFailure();
  handle_ = -1;
  if (ok_ && closed) {
    path_.clear();
    return true;
  }
  // Only possible after the close above: the handle was opened without sharing deletion.
  DeleteFileW(WidePtr(path_));
  path_.clear();
  return false;
}

void PiecewiseFile::Discard() {
  if (handle_ == -1) return;
  // Clearing ok_ sends Commit down its deleting branch.
  ok_ = false;
  Commit();
}

// CREATE_NEW makes an existing file a failure and leaves it untouched.
bool WriteNewFile(const std::u16string& path, std::string_view data) {
  return WriteHandle(CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), data);
}

}  // namespace platform
