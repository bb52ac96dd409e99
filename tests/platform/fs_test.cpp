/*
 * Pins down what callers may rely on from the platform file layer: reading, mapping, writing,
 * moving and listing files, plus paths and the environment. The tests that touch files work mainly
 * in a temporary folder, cause a success or a refusal, then look at both the returned status and
 * what is left on disk, since a refused operation must not damage existing data. The reason for a
 * failed write is kept apart from the call's result, so it is cleared before the call under test
 * and read right after it. Where Windows and Linux differ, each has its own branch or test.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "support/env.h"
#include "support/held_file.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

TEST(FileSystem, ReadWholeFileStatuses) {
  TempDir dir;
  // Starts non-empty so that the check after the failed read shows the buffer being emptied, not
  // merely left alone.
  std::string data = "stale";
  EXPECT_EQ(platform::ReadWholeFile(dir / u"missing.pdf", data), platform::ReadStatus::OpenFailed);
  EXPECT_TRUE(data.empty());

  ASSERT_TRUE(platform::WriteWholeFile(dir / u"empty.pdf", ""));
  // An empty file has its own status, so a caller never gets Ok together with no bytes.
  EXPECT_EQ(platform::ReadWholeFile(dir / u"empty.pdf", data), platform::ReadStatus::BadSize);

  ASSERT_TRUE(platform::CreateFolder(dir / u"folder"));
  // Only success is ruled out here; which failure a folder gives is left open.
  EXPECT_NE(platform::ReadWholeFile(dir / u"folder", data), platform::ReadStatus::Ok);

  // The length is explicit because the text has a NUL after "%PDF-1.4". The visible part is 17
  // bytes; 18 takes in the literal's own terminator too, so the file also ends in a NUL.
  std::string bytes("%PDF-1.4\0\xff binary", 18);
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"中文 名字.pdf", bytes));
  EXPECT_EQ(platform::ReadWholeFile(dir / u"中文 名字.pdf", data), platform::ReadStatus::Ok);
  EXPECT_EQ(data, bytes);
}

// A mapping shows the file's bytes with its stamp; what ReadWholeFile
// refuses is not mapped either. On Windows the file cannot be written while
// mapped; on Linux a file shortened meanwhile reads as zeros past its new
// end, the mapping says it is damaged, and the process goes on.
// A stop asked before each block ends a long read between two of them.
int g_stopAsked = 0;
// Number of questions answered with "go on". The counters are globals because the callback is a
// plain function without arguments.
int g_stopAfter = 0;
// Counts first, then compares: with g_stopAfter = 1 the first call gives 1 > 1, false, and the
// second 2 > 1, true.
bool StopAfterSomeBlocks() { return ++g_stopAsked > g_stopAfter; }

TEST(FileSystem, AStoppableReadAsksBeforeEachBlock) {
  TempDir dir;
  const std::u16string path = dir / u"large.png";
  // Two full blocks and 17 bytes over, so the read takes three blocks, the last one short. The
  // different final byte shows that the tail arrived.
  std::string bytes(platform::kStoppableReadBlock * 2 + 17, 'x');
  bytes.back() = 'y';
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
  std::string data;
  g_stopAsked = 0;
  g_stopAfter = 100;
  ASSERT_EQ(platform::ReadWholeFile(path, data, nullptr, &StopAfterSomeBlocks), platform::ReadStatus::Ok);
  EXPECT_EQ(data, bytes);
  // One question for each of the three blocks and none after the last.
  EXPECT_EQ(g_stopAsked, 3);
  g_stopAsked = 0;
  g_stopAfter = 1;
  // A stopped read is reported as a failure and gives up the block already read, so a caller
  // cannot take part of a file for the whole.
  EXPECT_EQ(platform::ReadWholeFile(path, data, nullptr, &StopAfterSomeBlocks), platform::ReadStatus::ReadFailed);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(g_stopAsked, 2) << "stopped after the first block";
}

TEST(FileSystem, MapWholeFile) {
  TempDir dir;
  EXPECT_EQ(platform::MapWholeFile(dir / u"missing.pdf"), nullptr);
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"empty.pdf", ""));
  EXPECT_EQ(platform::MapWholeFile(dir / u"empty.pdf"), nullptr);
  ASSERT_TRUE(platform::CreateFolder(dir / u"folder"));
  EXPECT_EQ(platform::MapWholeFile(dir / u"folder"), nullptr);

  // 196625 bytes: several 64 KiB units and a partial one, so the view's length must come from the
  // file size, not from a rounded mapping size. The first and last bytes are marked to show a
  // shift or a cut.
  std::string bytes(3 * 65536 + 17, 'm');
  bytes[0] = '%';
  bytes.back() = 'e';
  const std::u16string path = dir / u"中文 名字.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
  auto mapping = platform::MapWholeFile(path);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->view(), bytes);
  platform::FileStamp stamp;
  ASSERT_TRUE(platform::StampOfFile(path, stamp));
  // The stamp belongs to the mapped content, so a caller can compare it with the file's present
  // stamp to notice a change.
  EXPECT_EQ(mapping->stamp(), stamp);
  EXPECT_FALSE(mapping->damaged());
#ifdef _WIN32
  EXPECT_FALSE(platform::WriteWholeFile(path, "overwritten")) << "nobody writes a mapped file";
  // Dropping the mapping is what lets the same write through; the refusal lasts no longer than the
  // mapping does.
  mapping.reset();
  EXPECT_TRUE(platform::WriteWholeFile(path, "overwritten"));
#else
  // Shortens the file behind the live mapping, from 196625 to 4096 bytes. Linux normally answers
  // access to pages past the new end with SIGBUS, which would end the test process.
  ASSERT_EQ(::truncate(Utf16ToUtf8(path).c_str(), 4096), 0);
  // The view keeps its original length, so offsets 131072 and 196624 below are still inside it
  // although the file no longer reaches them.
  const std::string_view view = mapping->view();
  EXPECT_EQ(view.substr(0, 4096), std::string_view(bytes).substr(0, 4096));
  EXPECT_EQ(view.substr(2 * 65536, 100), std::string(100, '\0')) << "a page past the new end";
  EXPECT_EQ(view.back(), '\0');
  // Asked after the reads past the new end. The zeros alone look like file content, so this flag
  // is how a caller learns that the bytes cannot be used.
  EXPECT_TRUE(mapping->damaged());
  // A fresh mapping of the file as it is now is whole again.
  auto again = platform::MapWholeFile(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->view(), std::string_view(bytes).substr(0, 4096));
  EXPECT_FALSE(again->damaged());
#endif
}

#ifdef _WIN32
// Every road another program has to change a source in place while it is
// mapped: opened for writing whatever it shares (to cut or rewrite it),
// another file renamed over it, the file renamed away or deleted. Windows
// refuses each while the mapping lives; once it is gone each one works.
TEST(FileSystem, AMappedFileCannotBeChangedInPlace) {
  TempDir dir;
  const std::u16string path = dir / u"源.pdf";
  const std::u16string other = dir / u"other.pdf";
  const std::string bytes(2 * 65536 + 5, 'm');
  // char16_t and wchar_t are both 16 bits wide on Windows, so the path can be passed on without
  // conversion.
  auto wide = [](const std::u16string& p) { return reinterpret_cast<const wchar_t*>(p.c_str()); };
  // Each road returns true when its change went through. The lambdas capture nothing, which lets
  // them be stored as plain function pointers.
  const struct {
    const char* name;
    bool (*change)(const wchar_t* path, const wchar_t* other);
  } roads[] = {
      {"cut through a handle sharing everything",
       [](const wchar_t* p, const wchar_t*) { return CutFile(reinterpret_cast<const char16_t*>(p), 100); }},
      {"rewritten through a handle sharing reading",
       [](const wchar_t* p, const wchar_t*) {
         // Sharing is limited to reading, so this open also conflicts with anyone who already has
         // the file open for writing.
         HANDLE h = CreateFileW(p, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
         if (h == INVALID_HANDLE_VALUE) return false;
         DWORD wrote = 0;
         const bool written = WriteFile(h, "x", 1, &wrote, nullptr) && wrote == 1;
         CloseHandle(h);
         return written;
       }},
      {"another file renamed over it",
       [](const wchar_t* p, const wchar_t* o) { return MoveFileExW(o, p, MOVEFILE_REPLACE_EXISTING) != 0; }},
      {"renamed away",
       [](const wchar_t* p, const wchar_t* o) { return DeleteFileW(o) && MoveFileExW(p, o, 0) != 0; }},
      {"deleted", [](const wchar_t* p, const wchar_t*) { return DeleteFileW(p) != 0; }},
  };
  // Each road is tried twice on the same file: it must fail while mapped and work afterwards. The
  // second half proves that the mapping caused the refusal and not a road that can never work.
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    DeleteFileW(wide(other));
    // Written afresh for each road, as the one before has cut, replaced, moved or deleted the file
    // by its end.
    ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
    ASSERT_TRUE(platform::WriteWholeFile(other, "a replacement"));
    auto mapping = platform::MapWholeFile(path);
    ASSERT_NE(mapping, nullptr);
    EXPECT_FALSE(road.change(wide(path), wide(other))) << "changed while mapped";
    EXPECT_EQ(mapping->view(), bytes);
    // The view and the file on disk are checked separately, since a change could reach one without
    // the other.
    EXPECT_EQ(ReadFileBytes(path), bytes);
    mapping.reset();
    // The first attempt may have used up the replacement: "renamed away" deletes it to free the
    // name before its own move is refused. It is made again so that the second attempt starts from
    // the same state.
    DeleteFileW(wide(other));
    ASSERT_TRUE(platform::WriteWholeFile(other, "a replacement"));
    EXPECT_TRUE(road.change(wide(path), wide(other))) << "refused even without the mapping";
  }
}
#endif

TEST(FileSystem, WriteTruncatesAndWriteNewRefuses) {
  TempDir dir;
  std::u16string path = dir / u"out.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(path, "a long first version"));
  // The second text is shorter on purpose: without truncation the file would keep the tail of the
  // first, "shortg first version".
  ASSERT_TRUE(platform::WriteWholeFile(path, "short"));
  EXPECT_EQ(ReadFileBytes(path), "short");

  EXPECT_FALSE(platform::WriteNewFile(path, "other")) << "an existing file is never replaced";
  EXPECT_EQ(ReadFileBytes(path), "short");
  EXPECT_TRUE(platform::WriteNewFile(dir / u"new.pdf", "fresh"));
  EXPECT_EQ(ReadFileBytes(dir / u"new.pdf"), "fresh");
}

TEST(FileSystem, AFileHeldByAnotherProgramIsInUse) {
  TempDir dir;
  std::u16string path = dir / u"held.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(path, "original"));
  std::string data;
#ifdef _WIN32
  // Held the way an editor holds its document: nobody else may open it.
  HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::ReadWholeFile(path, data), platform::ReadStatus::InUse);
  EXPECT_EQ(platform::ReadFileHead(path, 4, data), platform::ReadStatus::InUse);
  platform::PiecewiseFile piecewise;
  // Cleared before each attempt; otherwise an InUse left by an earlier call would satisfy the next
  // check.
  platform::ClearWriteFailure();
  EXPECT_FALSE(piecewise.Create(path));
  EXPECT_EQ(platform::LastWriteFailure(), platform::WriteFailure::InUse);
  platform::ClearWriteFailure();
  EXPECT_FALSE(platform::WriteWholeFile(path, "intruder"));
  EXPECT_EQ(platform::LastWriteFailure(), platform::WriteFailure::InUse);
  // Must come before the last check of the test, because this handle shares nothing and would keep
  // ReadFileBytes out as well.
  CloseHandle(held);
#else
  // flock locks belong to the open file description, so a second open in the same process
  // conflicts with this one just as another program's would.
  int held = ::open(Utf16ToUtf8(path).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Linux has no lock that keeps readers out.
  EXPECT_EQ(platform::ReadWholeFile(path, data), platform::ReadStatus::Ok);
  platform::ClearWriteFailure();
  EXPECT_FALSE(platform::WriteWholeFile(path, "intruder"));
  EXPECT_EQ(platform::LastWriteFailure(), platform::WriteFailure::InUse);
  ::close(held);
#endif
  // On Linux this means the lock has to be tested before the file is truncated; truncating while
  // opening would already have emptied it.
  EXPECT_EQ(ReadFileBytes(path), "original") << "a refused write leaves the file whole";
}

#ifndef _WIN32
TEST(FileSystem, FailedWritesSayWhy) {
  TempDir dir;
  const std::u16string staged = dir / u"0001.pdf";
  ASSERT_TRUE(platform::WriteNewFile(staged, "pdf"));
  platform::PiecewiseFile full;  // every write to this device finds the disk full
  // Creating the file succeeds on this device; it is the write that fails with "no space left", so
  // the reason must come from Write.
  ASSERT_TRUE(full.Create(u"/dev/full"));
  platform::ClearWriteFailure();
  EXPECT_FALSE(full.Write(std::string_view("x")));
  EXPECT_EQ(platform::LastWriteFailure(), platform::WriteFailure::DiskFull);
  // Nobody, not even the superuser, creates files in /sys.
  platform::ClearWriteFailure();
  EXPECT_FALSE(platform::WriteNewFile(u"/sys/tolvex.pdf", "x"));
  EXPECT_EQ(platform::LastWriteFailure(), platform::WriteFailure::NoAccess);
  platform::ClearWriteFailure();
  // The refused target must not cost the source: the staged file is read back below and still
  // holds its text.
  EXPECT_EQ(platform::MoveFileNoReplace(staged, u"/sys/tolvex.pdf"), platform::MoveStatus::Failed);
  EXPECT_EQ(platform::LastWriteFailure(), platform::WriteFailure::NoAccess);
  EXPECT_EQ(ReadFileBytes(staged), "pdf");
  platform::ClearWriteFailure();
  // The source exists and is readable, so the missing target folder is the one cause left. It is
  // neither a full disk nor a matter of access, hence Other.
  EXPECT_EQ(platform::MoveFileNoReplace(staged, dir / u"missing/x.pdf"), platform::MoveStatus::Failed);
  EXPECT_EQ(platform::LastWriteFailure(), platform::WriteFailure::Other);
}
#endif

TEST(FileSystem, MoveNeverReplaces) {
  TempDir dir;
  std::u16string from = dir / u"0001.pdf";
  std::u16string to = dir / u"报告 (最终) 'v2'.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(from, "new"));
  ASSERT_TRUE(platform::WriteWholeFile(to, "user's file"));

  // A taken name has a status of its own, apart from Failed, so a caller can try another name, as
  // the move to the "(2)" name below does.
  EXPECT_EQ(platform::MoveFileNoReplace(from, to), platform::MoveStatus::TargetExists);
  EXPECT_EQ(ReadFileBytes(from), "new");
  EXPECT_EQ(ReadFileBytes(to), "user's file");

  std::u16string free = dir / u"报告 (最终)(2).pdf";
  EXPECT_EQ(platform::MoveFileNoReplace(from, free), platform::MoveStatus::Moved);
  EXPECT_FALSE(platform::PathExists(from));
  EXPECT_EQ(ReadFileBytes(free), "new");

  // With the source gone and the target name free, the answer is Failed and not TargetExists.
  EXPECT_EQ(platform::MoveFileNoReplace(dir / u"gone.pdf", dir / u"x.pdf"), platform::MoveStatus::Failed);
}

#ifdef _WIN32
// The access entries of a file as "mask/flags" texts, and whether its list
// is protected from what the folder hands down.
struct AccessList {
  // Stays false when the list could not be read, which tells that case apart from a list without
  // entries.
  bool readable = false;
  bool isProtected = false;
  // Each text is type/mask/flags in decimal. An inherited entry that allows full access reads
  // "0/2032127/16", where 16 is INHERITED_ACE.
  std::vector<std::string> entries;
};

AccessList ReadAccessList(const std::u16string& path) {
  AccessList list;
  // Points into the descriptor returned in sd and is not freed by itself; it is valid until
  // LocalFree(sd), so the entries are copied into strings before that.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return list;
  list.readable = true;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  list.isProtected = (control & SE_DACL_PROTECTED) != 0;
  // A file without a DACL gives a null pointer here and ends with no entries.
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
    // Header and Mask come first in deny entries too, so reading the mask through the allow type
    // works for both.
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
    list.entries.push_back(std::to_string(ace->AceType) + "/" + std::to_string(allowed->Mask) + "/" +
                           std::to_string(ace->AceFlags));
  }
  LocalFree(sd);
  return list;
}

// A result made in the batch's private folder and moved out ends with the
// access list of a file made in its new folder, not the private one.
TEST(FileSystem, MovedFileTakesItsNewFoldersPermissions) {
  TempDir dir;
  std::u16string privateFolder = dir / u"私有";
  ASSERT_TRUE(platform::CreateFolder(privateFolder, true));
  std::u16string staged = PathJoin(privateFolder, u"0001.pdf");
  ASSERT_TRUE(platform::WriteNewFile(staged, "%PDF-"));
  // The yardstick: a file made directly in the target folder has the access list the moved file
  // should end with.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"made here.pdf", "%PDF-"));
  // Read before the move, since the staged name is gone afterwards.
  AccessList before = ReadAccessList(staged);
  AccessList madeHere = ReadAccessList(dir / u"made here.pdf");
  ASSERT_TRUE(before.readable && madeHere.readable);

  ASSERT_EQ(platform::MoveFileNoReplace(staged, dir / u"结果.pdf"), platform::MoveStatus::Moved);
  AccessList moved = ReadAccessList(dir / u"结果.pdf");
  ASSERT_TRUE(moved.readable);
  EXPECT_FALSE(moved.isProtected);
  // Only Wine's ntdll exports this function, so finding it selects the weaker check.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
    // Wine gives a file without a stored access list one made from its Unix
    // mode and does not hand entries down from the folder; what it can show
    // is that the moved file's list was replaced.
    EXPECT_NE(moved.entries, before.entries) << "the access list was not reset";
    return;
  }
  EXPECT_EQ(moved.entries, madeHere.entries);
  for (const std::string& e : moved.entries) {
    // Takes the number after the last slash, the flags: "0/2032127/16" gives 16, and 16 &
    // INHERITED_ACE is not zero. An entry carried over from the private folder as an explicit one
    // would lack that bit.
    EXPECT_NE(std::stoi(e.substr(e.rfind('/') + 1)) & INHERITED_ACE, 0) << "an explicit entry stayed: " << e;
  }
  // The private folder itself stays private.
  EXPECT_TRUE(ReadAccessList(privateFolder).isProtected);
}
#endif

TEST(FileSystem, FoldersAndAttributes) {
  TempDir dir;
  std::u16string sub = dir / u"子 文件夹";
  EXPECT_TRUE(platform::CreateFolder(sub, true));
  EXPECT_FALSE(platform::CreateFolder(sub)) << "an existing name is refused";
  EXPECT_TRUE(platform::IsFolder(sub));
  EXPECT_TRUE(platform::PathExists(sub)) << "a folder takes its name";
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(::stat(Utf16ToUtf8(sub).c_str(), &st), 0);
  // On Linux the second argument of CreateFolder means access for the owner alone: no bits for
  // group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
  ASSERT_TRUE(platform::WriteWholeFile(PathJoin(sub, u"f.txt"), "x"));
  EXPECT_FALSE(platform::RemoveEmptyFolder(sub)) << "only an empty folder goes";
  EXPECT_TRUE(platform::RemoveFile(PathJoin(sub, u"f.txt")));
  EXPECT_TRUE(platform::RemoveEmptyFolder(sub));
  EXPECT_FALSE(platform::PathExists(sub));

  std::u16string tmp = platform::TempPath();
  ASSERT_FALSE(tmp.empty());
  // The closing separator is part of the result, so a file name can be appended directly.
  EXPECT_TRUE(IsPathSeparator(tmp.back()));
  EXPECT_TRUE(platform::IsFolder(tmp));
  EXPECT_NE(platform::ProcessId(), 0u);
  std::uint64_t t0 = platform::TickCount64();
  // Equal values are allowed, as both calls may fall within one tick; the clock just must not run
  // backwards.
  EXPECT_LE(t0, platform::TickCount64());
}

TEST(FileSystem, ListFolderMatchesExtensionCaseInsensitively) {
  TempDir dir;
  // "ejpg" ends in the right letters but has no dot and must stay out; ".jpg" is nothing but the
  // extension and still counts.
  for (const char16_t* name : {u"a.JPG", u"b.jpg", u"照片 c.Jpg", u"d.png", u"ejpg", u".jpg"}) {
    ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
  }
  ASSERT_TRUE(platform::CreateFolder(dir / u"folder.jpg"));

  std::vector<platform::FolderEntry> found = platform::ListFolder(dir.path(), u".jpg");
  std::vector<std::u16string> files, folders;
  for (const auto& e : found) (e.isFolder ? folders : files).push_back(e.name);
  // Sorted because the listing promises no order; the comparison goes by UTF-16 units, which puts
  // "." before the letters and the Chinese name last.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::u16string>{u".jpg", u"a.JPG", u"b.jpg", u"照片 c.Jpg"}));
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"folder.jpg"}));
  // A folder that does not exist looks the same as one without matches; callers that care have to
  // check it first.
  EXPECT_TRUE(platform::ListFolder(dir / u"missing", u".jpg").empty());
}

// Windows matches a search pattern against the 8.3 short names too, so
// "*.jpg" finds photo.jpg_original (short name PHOTO~1.JPG) and "*.doc" finds
// macro.docm; the listing takes only long names whose extension matches.
TEST(FileSystem, ListFolderMatchesLongNamesOnly) {
  TempDir dir;
  for (const char16_t* name : {u"photo.jpg_original", u"macro.docm", u"draft.pdfx", u"real.jpg", u"old.Doc"}) {
    ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
  }
  struct Row {
    std::u16string_view extension;
    std::vector<std::u16string> names;
  };
  // ".doc" takes old.Doc whatever the case but not macro.docm, and ".pdf" finds nothing although
  // draft.pdfx begins that way: the extension must match to its end.
  const Row rows[] = {
      {u".jpg", {u"real.jpg"}},
      {u".doc", {u"old.Doc"}},
      {u".pdf", {}},
      {u".docm", {u"macro.docm"}},
  };
  for (const Row& row : rows) {
    std::vector<std::u16string> names;
    for (const auto& e : platform::ListFolder(dir.path(), row.extension)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, row.names) << Utf16ToUtf8(row.extension);
  }
}

// Relative names resolve against the current folder, as the system would
// open them; absolute ones stay (on Windows with "/" turned into "\" and
// "." and ".." folded, as GetFullPathNameW does).
TEST(FileSystem, AbsolutePathResolvesAgainstTheCurrentFolder) {
  TempDir dir;
#ifdef _WIN32
  wchar_t saved[4096] = {};
  GetCurrentDirectoryW(4096, saved);
  // The current folder belongs to the whole process, so it has to be put back before the test ends
  // or later tests would run inside this temporary folder.
  ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(dir.path().c_str())));
#else
  char* saved = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(Utf16ToUtf8(dir.path()).c_str()), 0);
#endif
  ASSERT_TRUE(platform::WriteNewFile(dir / u"报告 1.docx", "x"));
  // Resolved while the current folder is the temporary one but checked after it is restored; a
  // result still relative would then point elsewhere and fail to open.
  const std::u16string resolved = platform::AbsolutePath(u"报告 1.docx");
  const std::u16string absolute = platform::AbsolutePath(dir / u"x.pdf");
#ifdef _WIN32
  // "sub" is never created here, so the folding works on the text of the path and needs no such
  // folder.
  const std::u16string folded = platform::AbsolutePath(dir / u"sub/../y.pdf");
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(folded, dir / u"y.pdf");
#else
  ASSERT_EQ(::chdir(saved), 0);
  ::free(saved);
#endif
  EXPECT_EQ(resolved, dir / u"报告 1.docx");
  EXPECT_EQ(ReadFileBytes(resolved), "x") << "opened from another current folder";
  EXPECT_EQ(absolute, dir / u"x.pdf");
  // An empty path stays empty and does not turn into the current folder.
  EXPECT_EQ(platform::AbsolutePath(u""), u"");
}


TEST(FileSystem, PathIdentityKeyFollowsThePlatformsNameRule) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool sameOnWindows, sameOnLinux;
  } cases[] = {
      {u"C:\\A\\Photo.JPG", u"c:\\a\\photo.jpg", true, false},
      {u"/x/a.jpg", u"/x/A.jpg", true, false},
      {u"/x/ä.jpg", u"/x/Ä.jpg", false, false},  // only A to Z fold
      {u"/x/a.jpg", u"/x/a.jpg", true, true},
      {u"/x/a.jpg", u"/x/a.jpeg", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.a) + " vs " + Utf16ToUtf8(c.b));
#ifdef _WIN32
    const bool expected = c.sameOnWindows;
#else
    const bool expected = c.sameOnLinux;
#endif
    // Compares two yes-or-no answers: whether the keys are equal and whether they should be. The
    // keys' own form is left open; only their equality counts.
    EXPECT_EQ(platform::PathIdentityKey(c.a) == platform::PathIdentityKey(c.b), expected);
  }
}

TEST(FileSystem, EnvironmentFollowsTheEightByteRule) {
  char buf[8] = {};
  SetTestEnv("TOLVEX_FS_TEST", nullptr);
  EXPECT_EQ(platform::GetEnvironment("TOLVEX_FS_TEST", buf, sizeof buf), 0u);
  SetTestEnv("TOLVEX_FS_TEST", "1234567");
  // Seven characters and the NUL just fill the 8 bytes. On success the count leaves the NUL out,
  // so a result below the buffer size means the value was stored.
  EXPECT_EQ(platform::GetEnvironment("TOLVEX_FS_TEST", buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "1234567");
  // A new zeroed buffer, because buf still holds "1234567" and could not show whether the failed
  // call wrote anything.
  char fresh[8] = {};
  SetTestEnv("TOLVEX_FS_TEST", "12345678");
  EXPECT_EQ(platform::GetEnvironment("TOLVEX_FS_TEST", fresh, sizeof fresh), 9u) << "size needed, NUL included";
  EXPECT_EQ(fresh[0], '\0') << "buffer untouched when it does not fit";
  // Removed again so that the variable does not reach tests that run later in this process.
  SetTestEnv("TOLVEX_FS_TEST", nullptr);
}

}  // namespace
