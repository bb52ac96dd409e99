// Identical images, profiles and fonts of several sources (or of one) are
// written once, read back by the program's own reader: what is shared,
// what never is, and that with sharing off the merge writes what it always
// wrote.
#include "pdf/merge/shared_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/env.h"

#include "pdf/merge/merge_pdf_files.h"
#include "pdf/merge/protected_copy.h"
#include "pdf/merge/serializer.h"
#include "pdf/read/document.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"

namespace {

// One page showing an image whose colours come from an ICC profile, with a
// soft mask, text in an embedded font (descriptor, widths, font file) and a
// link to the page and one to the web; every object indirect. `change` edits the object texts
// before they are built (number -> dictionary entries or body, stream data).
struct SourceParts {
  std::map<int, std::string> bodies = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 5 0 R /Contents 4 0 R "
          "/Annots [12 0 R 14 0 R] >>"},
      {5, "<< /XObject << /Im 6 0 R >> /Font << /F 8 0 R >> >>"},
      {8, "<< /Type /Font /Subtype /TrueType /BaseFont /AAAAAA+Sample /FirstChar 32 /LastChar 33 "
          "/Widths 11 0 R /FontDescriptor 9 0 R >>"},
      {9, "<< /Type /FontDescriptor /FontName /AAAAAA+Sample /Flags 32 /FontBBox [0 0 1000 1000] "
          "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 10 0 R >>"},
      {11, "[500 600]"},
      {12, "<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] /Dest [3 0 R /Fit] >>"},
      {14, "<< /Subtype /Link /Rect [20 0 40 20] /A << /S /URI /URI (https://example.com) >> >>"},
  };
  // number -> (dictionary entries, data)
  std::map<int, std::pair<std::string, std::string>> streams = {
      {4, {"", "BT /F 12 Tf (Hi) Tj ET q 50 0 0 50 0 0 cm /Im Do Q"}},
      {6, {"/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
           "/ColorSpace [/ICCBased 7 0 R] /SMask 13 0 R",
           std::string("\xFF\x00\x00\x00\xFF\x00", 6)}},
      {7, {"/N 3 /Alternate /DeviceRGB", std::string(300, '\x42')}},
      {10, {"/Length1 13", std::string("\x00\x01\x00\x00 font data", 13)}},
      {13, {"/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
            "\x80\x40"}},
  };

  std::string Build() const {
    pdftest::PdfBuilder b;
    for (const auto& [number, body] : bodies) b.AddObject(number, body);
    for (const auto& [number, stream] : streams) b.AddStream(number, stream.first, stream.second);
    pdftest::XrefOptions options;
    options.trailerExtra = "/Root 1 0 R";
    return b.Build(options);
  }
};

// Reads a merged file and follows what its pages name.
class Merged {
 public:
  bool Open(const std::u16string& path) {
    bytes_ = ReadFileBytes(path);
    return static_cast<bool>(doc.OpenFromBytes(bytes_)) && doc.TableRecovery() == PdfDocument::Recovery::None;
  }

  std::vector<std::int32_t> Pages() {
    std::vector<std::int32_t> pages;
    PdfObject tree = doc.GetObject(2);
    if (const PdfDictEntry* kids = DictFind(tree, "Kids")) {
      for (const PdfObject& kid : kids->value.items) pages.push_back(kid.refNum);
    }
    return pages;
  }

  // The number reached from page `page` by the keys of `path` in turn
  // ("Resources", "XObject", "Im"; an array index as its digits).
  std::int32_t Reached(std::int32_t page, const std::vector<std::string>& path) {
    PdfObject value = MakeReference(page);
    std::int32_t number = page;
    for (const std::string& key : path) {
      while (value.kind == PdfKind::Reference) {
        number = value.refNum;
        value = doc.GetObject(number);
      }
      if (value.kind == PdfKind::Array) {
        const std::size_t index = std::stoul(key);
        if (index >= value.items.size()) return 0;
        value = value.items[index];
      } else {
        const PdfDictEntry* entry = DictFind(value, key);
        if (!entry) return 0;
        value = entry->value;
      }
    }
    return value.kind == PdfKind::Reference ? value.refNum : 0;
  }

  // Page `page` with everything it reaches written in place of the
  // references (a page met again as "page", a cycle cut at its second
  // meeting): how two pages compare whatever their numbers.
  std::string Expanded(std::int32_t page) {
    std::set<std::int32_t> open;
    std::function<std::string(const PdfObject&, bool)> expand = [&](const PdfObject& value, bool top) {
      if (value.kind == PdfKind::Reference) {
        if (open.count(value.refNum) != 0) return std::string("(cycle)");
        PdfObject target = doc.GetObject(value.refNum);
        const PdfDictEntry* type = DictFind(target, "Type");
        if (!top && type && type->value.text == "Page") return std::string("(page)");
        open.insert(value.refNum);
        std::string text = expand(target, false);
        open.erase(value.refNum);
        return text;
      }
      std::string out;
      if (value.kind == PdfKind::Array) {
        out.push_back('[');
        for (const PdfObject& item : value.items) out.append(expand(item, false)).push_back(' ');
        out.push_back(']');
        return out;
      }
      if (value.kind == PdfKind::Dictionary || value.kind == PdfKind::Stream) {
        out.append("<<");
        for (const PdfDictEntry& entry : value.entries) {
          if (entry.key == "Parent" || entry.key == "Length") continue;
          out.append("/").append(entry.key).append(" ").append(expand(entry.value, false)).append(" ");
        }
        if (value.kind == PdfKind::Stream) out.append("stream:").append(value.streamData.view());
        out.append(">>");
        return out;
      }
      SerializePdfValue(out, value);
      return out;
    };
    return expand(MakeReference(page), true);
  }

  PdfDocument doc;

 private:
  std::string bytes_;
};

const std::vector<std::string> kImage = {"Resources", "XObject", "Im"};
const std::vector<std::string> kMask = {"Resources", "XObject", "Im", "SMask"};
const std::vector<std::string> kProfile = {"Resources", "XObject", "Im", "ColorSpace", "1"};
const std::vector<std::string> kFont = {"Resources", "Font", "F"};
const std::vector<std::string> kFontFile = {"Resources", "Font", "F", "FontDescriptor", "FontFile2"};
const std::vector<std::string> kWebLink = {"Annots", "1"};

class SharedObjectsTest : public ::testing::Test {
 protected:
  std::u16string Put(const std::u16string& name, const std::string& bytes) {
    const std::u16string path = dir / name;
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes));
    return path;
  }

  // Merges `paths` into merged.pdf and opens it.
  void MergeAndOpen(const std::vector<std::u16string>& paths, const MergeSettings& settings = {}) {
    std::vector<MergeSource> sources;
    for (const std::u16string& path : paths) sources.emplace_back(path);
    MergeResult result;
    ASSERT_EQ(MergePdfSources(sources, {}, dir / u"merged.pdf", settings, result), MergeStatus::Ok);
    ASSERT_TRUE(merged.Open(dir / u"merged.pdf"));
  }

  // What page 1 of source `path` shows, in the terms of Merged::Expanded.
  std::string SourcePage(const std::u16string& path) {
    Merged source;
    EXPECT_TRUE(source.Open(path));
    return source.Expanded(3);
  }

  TempDir dir;
  Merged merged;
};

// Rows: a second source like the first but for one change; which of the
// first page's objects the second page then shares.
struct ChangeCase {
  const char* name;
  std::function<void(SourceParts&)> change;
  bool image, mask, profile, font, fontFile;
};

TEST_F(SharedObjectsTest, IdenticalGraphsOnceAndOneDifferenceKeepsTwo) {
  const ChangeCase cases[] = {
      {"identical", [](SourceParts&) {}, true, true, true, true, true},
      {"one byte of the profile", [](SourceParts& p) { p.streams[7].second[299] = 'C'; },
       false, true, false, true, true},
      {"one byte of the font file", [](SourceParts& p) { p.streams[10].second[0] = '\x01'; },
       true, true, true, false, false},
      {"one value in the font descriptor", [](SourceParts& p) {
         p.bodies[9].replace(p.bodies[9].find("/Flags 32"), 9, "/Flags 34");
       }, true, true, true, false, true},
      {"one value in the mask's dictionary", [](SourceParts& p) {
         p.streams[13].first += " /Decode [1 0]";
       }, false, false, true, true, true},
      {"the same data under another filter", [](SourceParts& p) {
         p.streams[7].first += " /Filter /ASCIIHexDecode";
       }, false, true, false, true, true},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SourceParts second;
    c.change(second);
    const std::u16string a = Put(u"a.pdf", SourceParts().Build());
    const std::u16string b = Put(u"b.pdf", second.Build());
    MergeAndOpen({a, b});
    const std::vector<std::int32_t> pages = merged.Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(merged.Reached(pages[0], kImage) == merged.Reached(pages[1], kImage), c.image);
    EXPECT_EQ(merged.Reached(pages[0], kMask) == merged.Reached(pages[1], kMask), c.mask);
    EXPECT_EQ(merged.Reached(pages[0], kProfile) == merged.Reached(pages[1], kProfile), c.profile);
    EXPECT_EQ(merged.Reached(pages[0], kFont) == merged.Reached(pages[1], kFont), c.font);
    EXPECT_EQ(merged.Reached(pages[0], kFontFile) == merged.Reached(pages[1], kFontFile), c.fontFile);
    EXPECT_NE(merged.Reached(pages[0], kImage), 0);
    // Each page still shows what its source's page showed.
    EXPECT_EQ(merged.Expanded(pages[0]), SourcePage(a));
    EXPECT_EQ(merged.Expanded(pages[1]), SourcePage(b));
  }
}

TEST_F(SharedObjectsTest, PagesAndAnnotationsOfIdenticalSourcesStayTheirOwn) {
  const std::u16string a = Put(u"a.pdf", SourceParts().Build());
  const std::u16string b = Put(u"b.pdf", SourceParts().Build());
  MergeAndOpen({a, b, a});
  const std::vector<std::int32_t> pages = merged.Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(std::set<std::int32_t>(pages.begin(), pages.end()).size(), 3u);
  std::set<std::int32_t> annotations;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    annotations.insert(merged.Reached(pages[i], kWebLink));
    // Each link lands on its own source's page.
    EXPECT_EQ(merged.Reached(pages[i], {"Annots", "0", "Dest", "0"}), pages[i]);
    EXPECT_EQ(merged.Reached(pages[i], kImage), merged.Reached(pages[0], kImage));
    EXPECT_EQ(merged.Expanded(pages[i]), SourcePage(a));
  }
  EXPECT_EQ(annotations.size(), 3u);
}

TEST_F(SharedObjectsTest, WithinOneSourceToo) {
  // A second page showing a second copy of the image, its own profile and mask.
  SourceParts parts;
  parts.bodies[2] = "<< /Type /Pages /Kids [3 0 R 20 0 R] /Count 2 >>";
  parts.bodies[20] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 21 0 R >> >> /Contents 24 0 R >>";
  parts.streams[21] = parts.streams[6];
  parts.streams[21].first = "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                            "/ColorSpace [/ICCBased 22 0 R] /SMask 23 0 R";
  parts.streams[22] = parts.streams[7];
  parts.streams[23] = parts.streams[13];
  parts.streams[24] = {"", "q 50 0 0 50 0 0 cm /Im Do Q"};
  MergeAndOpen({Put(u"a.pdf", parts.Build())});
  const std::vector<std::int32_t> pages = merged.Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(merged.Reached(pages[0], kImage), merged.Reached(pages[1], kImage));
  EXPECT_EQ(merged.Reached(pages[0], kProfile), merged.Reached(pages[1], kProfile));
}

TEST_F(SharedObjectsTest, AnEncryptedAndAPlainCopyShareTheirStreams) {
  const std::u16string plain = Put(u"plain.pdf", SourceParts().Build());
  const std::u16string locked = dir / u"locked.pdf";
  ASSERT_TRUE(WriteProtectedCopy(plain, locked, u"pw"));
  MergeSettings settings;
  settings.unlock = [](const std::u16string&, const MergeSettings::TryPassword& tryPassword) {
    return tryPassword(u"pw") ? OpenFailure::None : OpenFailure::WrongPassword;
  };
  // Either first: the later copy is compared with data read back from a
  // file, or with the digest of decrypted data.
  const std::vector<std::u16string> orders[] = {{plain, locked}, {locked, plain}};
  for (const std::vector<std::u16string>& order : orders) {
    SCOPED_TRACE(order[0] == plain ? "plain first" : "encrypted first");
    MergeAndOpen(order, settings);
    const std::vector<std::int32_t> pages = merged.Pages();
    ASSERT_EQ(pages.size(), 2u);
    for (const std::vector<std::string>* path : {&kImage, &kMask, &kProfile, &kFont, &kFontFile}) {
      EXPECT_EQ(merged.Reached(pages[0], *path), merged.Reached(pages[1], *path));
    }
    EXPECT_EQ(merged.Expanded(pages[0]), SourcePage(plain));
    EXPECT_EQ(merged.Expanded(pages[1]), SourcePage(plain));
  }
}

TEST_F(SharedObjectsTest, CyclesAreLeftAsTheyAre) {
  // The font file names its descriptor back: the font's graph has a cycle.
  SourceParts parts;
  parts.streams[10].first += " /Owner 9 0 R";
  const std::u16string a = Put(u"a.pdf", parts.Build());
  const std::u16string b = Put(u"b.pdf", parts.Build());
  MergeAndOpen({a, b});
  const std::vector<std::int32_t> pages = merged.Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(merged.Reached(pages[0], kFontFile), merged.Reached(pages[1], kFontFile));
  EXPECT_NE(merged.Reached(pages[0], kFont), merged.Reached(pages[1], kFont));
  EXPECT_EQ(merged.Reached(pages[0], kImage), merged.Reached(pages[1], kImage)) << "what has no cycle is shared";
  EXPECT_EQ(merged.Expanded(pages[1]), SourcePage(b));
}

TEST_F(SharedObjectsTest, EveryWorkerCountGivesTheSameBytes) {
  std::vector<std::u16string> paths;
  for (int i = 0; i < 6; ++i) {
    SourceParts parts;
    if (i % 3 == 1) parts.streams[7].second[0] = 'x';  // every third source its own profile
    std::u16string name = u"s";
    name.push_back(static_cast<char16_t>(u'0' + i));
    name.append(u".pdf");
    paths.push_back(Put(name, parts.Build()));
  }
  std::string first;
  for (std::size_t workers : {1, 2, 4}) {
    SCOPED_TRACE(workers);
    MergeSettings settings;
    settings.workers = workers;
    MergeAndOpen(paths, settings);
    const std::string bytes = ReadFileBytes(dir / u"merged.pdf");
    if (first.empty()) first = bytes;
    EXPECT_EQ(bytes, first);
  }
  const std::vector<std::int32_t> pages = merged.Pages();
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(merged.Reached(pages[1], kProfile), merged.Reached(pages[4], kProfile));
  EXPECT_NE(merged.Reached(pages[0], kProfile), merged.Reached(pages[1], kProfile));
  EXPECT_EQ(merged.Reached(pages[0], kProfile), merged.Reached(pages[5], kProfile));
}

// With sharing off the merge writes, byte for byte, what it wrote before
// objects were ever shared: unshared.pdf is that merge of two copies of
// report.pdf (the same tool version, names and date).
TEST_F(SharedObjectsTest, OffWritesTheUnsharedFile) {
  const std::string report = ReadFileBytes(TestDataPath(u"pdf/shared/report.pdf"));
  ASSERT_FALSE(report.empty());
  const std::vector<std::u16string> paths = {Put(u"a.pdf", report), Put(u"b.pdf", report)};
  MergeSettings off;
  off.shareIdenticalObjects = false;
  MergeAndOpen(paths, off);
  const std::string unshared = ReadFileBytes(TestDataPath(u"pdf/shared/unshared.pdf"));
  ASSERT_FALSE(unshared.empty());
  EXPECT_EQ(ReadFileBytes(dir / u"merged.pdf"), unshared);

  MergeAndOpen(paths);
  const std::string shared = ReadFileBytes(dir / u"merged.pdf");
  EXPECT_LT(shared.size(), unshared.size());
  const std::vector<std::int32_t> pages = merged.Pages();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(merged.Reached(pages[0], kImage), merged.Reached(pages[2], kImage));
  EXPECT_NE(merged.Reached(pages[1], {"Annots", "0"}), merged.Reached(pages[3], {"Annots", "0"}));
}

}  // namespace
