// The image options from the window: the dialog, the settings that keep
// them across a restart, the support note, the next batch.
#include <gtest/gtest.h>

#include <string>

#include "app/image_options_settings.h"
#include "app/sheet_settings.h"
#include "app/window_fake_shell.h"

namespace {

// Differs from the defaults in both page and compression, so the note gets both of its halves.
// Orientation and fit keep their defaults, which are saved as auto and contain.
ImageOptions A4Standard() {
  ImageOptions o;
  o.pageSize = PageSizeChoice::A4;
  o.marginMm = 10;
  o.size = ImageSizeChoice::Standard;
  return o;
}

TEST_F(WindowTest, ChosenOptionsAreKeptSavedShownAndUsed) {
  // With nothing stored yet this yields the defaults, and it also sets the support note, which the
  // shell holds empty until then.
  model.RestoreImageOptions();
  EXPECT_EQ(shell.supportNote, kSupportNoteText) << "defaults: the plain note";
  EXPECT_EQ(model.CurrentImageOptions(), ImageOptions{});

  // Cancelled: nothing changes.
  model.Run(Command::Options);
  // optionsChosen is still empty, so the fake counts the dialog as opened and then cancelled.
  // Nothing may be written in that case, not even the unchanged values.
  ASSERT_EQ(shell.optionsDialogs.size(), 1u);
  EXPECT_TRUE(shell.settings.empty());

  shell.optionsChosen = A4Standard();
  model.Run(Command::Options);
  EXPECT_EQ(model.CurrentImageOptions(), A4Standard());
  EXPECT_EQ(shell.supportNote, std::u16string(u"页面：A4 适应，10 mm；压缩：标准　") + kSupportNoteText);
  // The whole map is compared, so a missing key or an extra one fails too. Values left at their
  // defaults are saved along with the changed ones, and so are the two sheet settings.
  EXPECT_EQ(shell.settings, (std::map<std::u16string, std::u16string, std::less<>>{
                                {u"PageSize", u"a4"}, {u"Orientation", u"auto"}, {u"Fit", u"contain"},
                                {u"MarginMm", u"10"}, {u"ImageSize", u"standard"}, {u"SheetLayout", u"1"},
                                {u"CutLines", u"on"}}));
  List({u"/x/a.jpg"});
  model.Run(Command::Convert);
  ASSERT_EQ(shell.jobOptions.size(), 1u);
  // The job takes the options in force when the batch starts, with no further question to the
  // user.
  EXPECT_EQ(shell.jobOptions[0], A4Standard());
  model.Run(Command::Options);
  EXPECT_EQ(shell.optionsDialogs.back(), A4Standard()) << "the dialog opens on the options in force";

  // A restart: a new window over the same settings.
  FakeShell restarted;
  restarted.settings = shell.settings;
  MainWindowModel again(restarted);
  again.RestoreImageOptions();
  EXPECT_EQ(again.CurrentImageOptions(), A4Standard());
  EXPECT_EQ(restarted.supportNote, shell.supportNote);
}

// The sheet layout of the merged file: chosen in the same dialog, kept,
// restored after a restart and handed to the next batch.
TEST_F(WindowTest, SheetLayoutIsKeptSavedAndUsed) {
  model.RestoreImageOptions();
  EXPECT_EQ(model.CurrentSheetOptions().layout, SheetLayout::OnePerPage);
  EXPECT_TRUE(model.CurrentSheetOptions().cutLines);
  // The fake needs a value here to count the dialog as accepted. Passing the defaults leaves the
  // sheet choice as the only thing that changes.
  shell.optionsChosen = ImageOptions{};
  shell.sheetsChosen = SheetOptions{SheetLayout::FourPerSheet, false};
  model.Run(Command::Options);
  EXPECT_EQ(shell.settings[u"SheetLayout"], u"4");
  EXPECT_EQ(shell.settings[u"CutLines"], u"off");
  List({u"/x/a.pdf"});
  model.Run(Command::Convert);
  ASSERT_EQ(shell.jobSheets.size(), 1u);
  EXPECT_EQ(shell.jobSheets[0].layout, SheetLayout::FourPerSheet);
  EXPECT_FALSE(shell.jobSheets[0].cutLines);
  model.Run(Command::Options);
  EXPECT_EQ(shell.sheetDialogs.back().layout, SheetLayout::FourPerSheet) << "the dialog opens on the choice in force";

  FakeShell restarted;
  // The layout and the cut lines have to come back from their stored text, 4 and off, as the new
  // model shares nothing else with the first.
  restarted.settings = shell.settings;
  MainWindowModel again(restarted);
  again.RestoreImageOptions();
  EXPECT_EQ(again.CurrentSheetOptions().layout, SheetLayout::FourPerSheet);
  EXPECT_FALSE(again.CurrentSheetOptions().cutLines);
}

// Each case is read, checked, written to an empty map and read again. The damaged row shows that
// an unknown layout such as 3 and a cut line value other than the known words give the defaults,
// which then survive the round trip.
TEST(SheetSettings, ReadBackWhatWasWrittenAndDefaultsOtherwise) {
  const struct {
    const char* what;
    std::map<std::u16string, std::u16string, std::less<>> stored;
    SheetLayout layout;
    bool cutLines;
  } cases[] = {
      {"nothing stored", {}, SheetLayout::OnePerPage, true},
      {"two, no lines", {{u"SheetLayout", u"2"}, {u"CutLines", u"off"}}, SheetLayout::TwoPerSheet, false},
      {"four", {{u"SheetLayout", u"4"}, {u"CutLines", u"on"}}, SheetLayout::FourPerSheet, true},
      {"damaged", {{u"SheetLayout", u"3"}, {u"CutLines", u"0"}}, SheetLayout::OnePerPage, true},
  };
  for (const auto& c : cases) {
    // A name that is not stored reads as an empty string, the same answer the fake shell gives.
    const SheetOptions read = ReadSheetOptions([&](std::u16string_view name) {
      auto it = c.stored.find(name);
      return it == c.stored.end() ? std::u16string() : it->second;
    });
    EXPECT_EQ(read.layout, c.layout) << c.what;
    EXPECT_EQ(read.cutLines, c.cutLines) << c.what;
    std::map<std::u16string, std::u16string, std::less<>> written;
    WriteSheetOptions(read, [&](std::u16string_view name, std::u16string_view value) { written[std::u16string(name)] = value; });
    // Indexing gives an empty string for a key that was not written, so a value the writer forgot
    // would read as the default and fail the cases that expect something else.
    const SheetOptions again = ReadSheetOptions([&](std::u16string_view name) { return written[std::u16string(name)]; });
    EXPECT_EQ(again.layout, read.layout) << c.what;
    EXPECT_EQ(again.cutLines, read.cutLines) << c.what;
  }
}

// Values must match exactly: "A4 " with a capital and a trailing space is not a4, and a margin of
// 7 is refused although it is a number. "20mm" is not read as 20; the margin falls back to 0 while
// the other four values are kept. The twenty-digit number is too large for a 64-bit integer and
// must fall back as well.
TEST(ImageOptionsSettings, DamagedOrForeignValuesFallBackOneByOne) {
  const struct {
    const char* what;
    std::map<std::u16string, std::u16string, std::less<>> stored;
    ImageOptions expected;
  } cases[] = {
      {"nothing stored", {}, {}},
      {"every value damaged",
       {{u"PageSize", u"A4 "}, {u"Orientation", u"上"}, {u"Fit", u"1"}, {u"MarginMm", u"7"}, {u"ImageSize", u""}},
       {}},
      {"a damaged margin leaves the rest",
       {{u"PageSize", u"letter"}, {u"Orientation", u"landscape"}, {u"Fit", u"cover"}, {u"MarginMm", u"20mm"},
        {u"ImageSize", u"small"}},
       {PageSizeChoice::Letter, PageOrientation::Landscape, PageFit::Cover, 0, ImageSizeChoice::Small}},
      {"a huge number", {{u"MarginMm", u"99999999999999999999"}}, {}},
  };
  for (const auto& c : cases) {
    const ImageOptions read = ReadImageOptions([&](std::u16string_view name) {
      auto it = c.stored.find(name);
      return it == c.stored.end() ? std::u16string() : it->second;
    });
    EXPECT_EQ(read, c.expected) << c.what;
  }
}

// The note has a page half and a compression half, and each is left out when it has nothing to
// say. With a fixed page size the margin is named even at 0 mm, and the orientation only when it
// is not automatic. With the original page size neither orientation nor fit is named, so Portrait
// with Cover and no margin leaves just the compression.
TEST(ImageOptionsNote, SaysWhatIsNotTheDefault) {
  const struct {
    ImageOptions options;
    const char16_t* note;
  } cases[] = {
      {{}, u""},
      {A4Standard(), u"页面：A4 适应，10 mm；压缩：标准"},
      {{PageSizeChoice::A3, PageOrientation::Landscape, PageFit::Cover, 0, ImageSizeChoice::Original},
       u"页面：A3 横向 铺满，0 mm"},
      {{PageSizeChoice::Original, PageOrientation::Auto, PageFit::Contain, 5, ImageSizeChoice::Original},
       u"页面：原始尺寸，5 mm"},
      {{PageSizeChoice::Original, PageOrientation::Portrait, PageFit::Cover, 0, ImageSizeChoice::Small}, u"压缩：小"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageOptionsNote(c.options), c.note);
}

}  // namespace
