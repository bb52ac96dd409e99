// Placing finished files: numbered names tried in order until one takes the
// file, so batches writing into one folder at once never lose one.
#include "app/place_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/format.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

// Eight threads act as batches that compete for the same 30 target names in one folder. A check
// that a name is free, made apart from the move itself, could let two of them pick the same one.
TEST(PlaceFile, EightBatchesPlacingTheSameNamesIntoOneFolderPlaceEveryFile) {
  TempDir out;
  constexpr int kBatches = 8, kFiles = 30;
  std::vector<std::unique_ptr<TempDir>> staging;
  for (int b = 0; b < kBatches; ++b) {
    staging.push_back(std::make_unique<TempDir>());
    for (int f = 0; f < kFiles; ++f) {
      // Batch 1, file 2 gets "bb#bbb…", 30 characters long. The letter tells the batch and the
      // position of '#' the file, so the 240 contents all differ and a replaced file leaves the
      // set below short.
      std::string content(kFiles, static_cast<char>('a' + b));  // one of its own per file
      content[static_cast<std::size_t>(f)] = '#';
      ASSERT_TRUE(platform::WriteNewFile(*staging[b] / FormatText(u"%04d.pdf", f), content));
    }
  }
  std::vector<int> placed(kBatches, 0);
  std::vector<std::thread> batches;
  for (int b = 0; b < kBatches; ++b) {
    batches.emplace_back([&, b] {
      for (int f = 0; f < kFiles; ++f) {
        std::u16string target;
        // With false, a taken name leads on to a numbered one instead of failing. Each thread
        // writes only its own element of `placed`, so the counter needs no lock.
        if (PlaceFile(*staging[b] / FormatText(u"%04d.pdf", f), out / FormatText(u"照片 %d.pdf", f), false, target) ==
            PlaceStatus::Placed)
          ++placed[b];
      }
    });
  }
  for (auto& t : batches) t.join();
  for (int b = 0; b < kBatches; ++b) EXPECT_EQ(placed[b], kFiles) << "batch " << b;
  // Every file under a name of its own, none replaced by another.
  std::set<std::string> contents;
  for (const auto& entry : platform::ListFolder(out.path(), u".pdf")) contents.insert(ReadFileBytes(out / entry.name));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kBatches * kFiles));
}

TEST(PlaceFile, AnExactTargetIsTheOnlyNameTried) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteNewFile(dir / u"staged.pdf", "new"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"out.pdf", "user's"));
  std::u16string target;
  // With true the call stops at the taken name and leaves the staged file where it was; the next
  // call places that same file.
  EXPECT_EQ(PlaceFile(dir / u"staged.pdf", dir / u"out.pdf", true, target), PlaceStatus::NameTaken);
  EXPECT_EQ(ReadFileBytes(dir / u"out.pdf"), "user's");
  EXPECT_EQ(PlaceFile(dir / u"staged.pdf", dir / u"out.pdf", false, target), PlaceStatus::Placed);
  EXPECT_EQ(target, dir / u"out(2).pdf");
  EXPECT_EQ(ReadFileBytes(target), "new");
  // A missing source ends as Failed, distinct from NameTaken.
  EXPECT_EQ(PlaceFile(dir / u"gone.pdf", dir / u"x.pdf", false, target), PlaceStatus::Failed);
}

}  // namespace
