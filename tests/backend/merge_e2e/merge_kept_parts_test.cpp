// What a merged file keeps besides the pages, read back by independent
// readers: links that land on the right merged page and form fields that stay
// apart, each source's outline below its own item, page labels and attached
// files (qpdf --json), the document information (pdfinfo), hidden layers that stay hidden and encrypted sources
// that render exactly like their unencrypted original (pdftoppm, pdftotext).
// Fixtures: scripts/make_merge_fixtures.sh, scripts/make_encrypted_fixtures.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "e2e_shell.h"
#include "pdf/merge/document_parts_fixtures.h"
#include "pdf/merge/merge_pdf_files.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

using e2e::ExpectSound;
using e2e::Q;
using e2e::Ran;
using e2e::Shell;

// Reads qpdf's JSON of a merged file and prints one line per link annotation
// ("link <page> <target page> <page of /P>", 0 for none) in page and /Annots
// order, one per form field ("field <full name> <page>"), and the sizes of
// the layer lists of the catalog.
constexpr char kSummary[] = R"PY(
import json, sys
j = json.load(sys.stdin)
pages = [p["object"] for p in j["pages"]]
objs = j["qpdf"][1]
def value(v):
    return objs["obj:" + v]["value"] if isinstance(v, str) and v.endswith(" R") else v
def page_of(ref):
    return pages.index(ref) + 1 if ref in pages else 0
for i, p in enumerate(pages):
    for a in value(value(p).get("/Annots", [])):
        a = value(a)
        if a.get("/Subtype") != "/Link":
            continue
        d = a.get("/Dest")
        if d is None:
            d = value(a.get("/A", {})).get("/D")
        d = value(d)
        target = page_of(d[0]) if isinstance(d, list) and d else 0
        print("link %d %d %d" % (i + 1, target, page_of(a.get("/P"))))
for f in j.get("acroform", {}).get("fields", []):
    print("field %s %d" % (f["fullname"], f["pageposfrom1"]))
def outline(items, depth):
    for o in items:
        print("outline %d %s %s %d" % (depth, o["title"], "open" if o["open"] else "closed", o["destpageposfrom1"] or 0))
        outline(o["kids"], depth + 1)
outline(j.get("outlines", []), 0)
for l in j.get("pagelabels", []):
    print("label %d %s" % (l["index"], " ".join("%s=%s" % kv for kv in sorted(l["label"].items()))))
for name in sorted(j.get("attachments", {})):
    print("attachment %s" % name)
catalog = value(objs["trailer"]["value"]["/Root"])
oc = value(catalog.get("/OCProperties"))
if oc:
    d = value(oc["/D"])
    print("layers %d on %d off %d order %d" % (len(oc["/OCGs"]), len(d.get("/ON", [])), len(d.get("/OFF", [])),
                                              len(d.get("/Order", []))))
)PY";

class MergeKeptParts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::WriteWholeFile(dir / u"summary.py", kSummary)); }

  std::u16string Copy(const std::u16string& fixture, std::u16string_view name) {
    std::u16string to = dir / name;
    EXPECT_TRUE(platform::WriteWholeFile(to, ReadFileBytes(TestDataPath(fixture))));
    return to;
  }

  std::vector<std::string> Summary(const std::u16string& pdf) {
    Ran r = Shell("qpdf --json " + Q(pdf) + " | python3 " + Q(dir / u"summary.py"));
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(r.output.substr(start, end - start));
    }
    return lines;
  }

  // Page `page` of `pdf` as pdftoppm renders it (raw pixels).
  std::string Render(const std::u16string& pdf, int page) {
    const std::u16string prefix = dir / (u"render" + Utf8ToUtf16(std::to_string(renders_++)));
    const std::string n = std::to_string(page);
    Ran r = Shell("pdftoppm -r 50 -f " + n + " -l " + n + " -singlefile " + Q(pdf) + " " + Q(prefix));
    EXPECT_EQ(r.status, 0) << r.output;
    std::string pixels = ReadFileBytes(prefix + u".ppm");
    EXPECT_GT(pixels.size(), 1000u) << "no render of page " << page;
    return pixels;
  }

  std::string Text(const std::u16string& pdf) { return Shell("pdftotext " + Q(pdf) + " -").output; }

  static int Occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
  }

  static int DiagnosticsWith(const MergeResult& result, std::u16string_view text) {
    int count = 0;
    for (const std::u16string& line : result.diagnostics) count += line.find(text) != std::u16string::npos;
    return count;
  }

  TempDir dir;
  MergeResult result;
  int renders_ = 0;
};

TEST_F(MergeKeptParts, TwoCopiesOfATableOfContentsAndAForm) {
  const std::u16string one = Copy(u"pdf/toc_form.pdf", u"一.pdf");
  const std::u16string two = Copy(u"pdf/toc_form.pdf", u"二.pdf");
  const std::u16string out = dir / u"合并.pdf";
  ASSERT_EQ(MergePdfFiles({one, two}, {}, out, result), MergeStatus::Ok);
  EXPECT_EQ(result.pageCount, 6);
  ExpectSound(out);
  // Each copy's contents page links to its own chapters (explicit, name-tree
  // and /Dests destinations), and every link's /P is its own page.
  const std::vector<std::string> expected = {
      "link 1 2 1",          "link 1 3 1",          "link 1 2 1",           "link 4 5 4",
      "link 4 6 4",          "link 4 5 4",          "field person.first 2", "field person.last 2",
      "field person_2.first 5", "field person_2.last 5", "outline 0 一 open 1", "outline 0 二 open 4",
  };
  EXPECT_EQ(Summary(out), expected);
  const std::string text = Text(out);
  EXPECT_EQ(Occurrences(text, "Chapter 3\n"), 2) << text;
  EXPECT_EQ(Occurrences(text, "Lovelace"), 2) << text;
  const std::u16string source = TestDataPath(u"pdf/toc_form.pdf");
  for (int page = 1; page <= 3; ++page) {
    const std::string original = Render(source, page);
    EXPECT_EQ(Render(out, page), original) << "page " << page;
    EXPECT_EQ(Render(out, page + 3), original) << "page " << page + 3;
  }
}

// A manual's outline, labels and attached file, as qpdf reads them back.
TEST_F(MergeKeptParts, OutlinesLabelsAndAttachmentsOfEverySource) {
  std::vector<std::u16string> paths;
  for (const auto& [name, bytes] : {std::pair<std::u16string, std::string>{u"手册", partstest::Manual()},
                                    {u"plain", partstest::Plain()},
                                    {u"again", partstest::Manual()}}) {
    paths.push_back(dir / (name + u".pdf"));
    ASSERT_TRUE(platform::WriteWholeFile(paths.back(), bytes));
    ExpectSound(paths.back());
  }
  const std::u16string out = dir / u"合并.pdf";
  ASSERT_EQ(MergePdfFiles(paths, {}, out, result), MergeStatus::Ok);
  ExpectSound(out);
  const std::vector<std::string> expected = {
      "outline 0 手册 open 1",          "outline 1 Preface open 1",       "outline 1 Part One open 3",
      "outline 2 By name open 2",       "outline 2 By string open 4",     "outline 2 章 open 0",
      "outline 1 Lost page closed 0",   "outline 2 Under lost open 4",    "outline 1 Closed closed 0",
      "outline 2 Inside closed open 4", "outline 0 plain open 5",         "outline 0 again open 6",
      "outline 1 Preface open 6",       "outline 1 Part One open 8",      "outline 2 By name open 7",
      "outline 2 By string open 9",     "outline 2 章 open 0",            "outline 1 Lost page closed 0",
      "outline 2 Under lost open 9",    "outline 1 Closed closed 0",      "outline 2 Inside closed open 9",
      "label 0 /S=/r /St=1",            "label 2 /S=/D /St=1",            "label 4 /S=/D /St=5",
      "label 5 /S=/r /St=1",            "label 7 /S=/D /St=1",            "attachment notes.txt",
      "attachment notes.txt_2",
  };
  EXPECT_EQ(Summary(out), expected);
  // Every other merge of the merger's tests of these parts is sound too.
  const std::vector<std::vector<std::string>> others = {
      {partstest::Plain(), partstest::Manual(), partstest::Plain()},
      {partstest::Manual(), partstest::LabelledLate()},
      {partstest::OutlineLoops()},
      {partstest::TreeLoops()},
      {partstest::Tagged("A", "P", "Block", true), partstest::Tagged("B", "Span", "Inline")},
  };
  for (const std::vector<std::string>& sources : others) {
    std::vector<std::u16string> files;
    for (const std::string& bytes : sources) {
      files.push_back(dir / (u"other" + Utf8ToUtf16(std::to_string(files.size())) + u".pdf"));
      ASSERT_TRUE(platform::WriteWholeFile(files.back(), bytes));
    }
    ASSERT_EQ(MergePdfFiles(files, {}, dir / u"other.pdf", result), MergeStatus::Ok);
    ExpectSound(dir / u"other.pdf");
  }
  const std::string info = Shell("pdfinfo " + Q(out)).output;
  EXPECT_NE(info.find("Title:           合并\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Producer:        Tolvex PDF工具 "), std::string::npos) << info;
}

// pdfinfo reads the structure of two tagged sources in the merged file, below
// the part of each, as it reads each source: the same elements, roles and
// attributes (through renamed roles and classes) and texts of their pages.
TEST_F(MergeKeptParts, TaggedStructureReadsAsInItsSource) {
  std::vector<std::u16string> paths;
  for (const auto& [name, bytes] : {std::pair<std::u16string, std::string>{u"a", partstest::Tagged("A", "P", "Block")},
                                    {u"plain", partstest::Plain()},
                                    {u"b", partstest::Tagged("B", "Span", "Inline")}}) {
    paths.push_back(dir / (name + u".pdf"));
    ASSERT_TRUE(platform::WriteWholeFile(paths.back(), bytes));
  }
  const std::u16string out = dir / u"合并.pdf";
  ASSERT_EQ(MergePdfFiles(paths, {}, out, result), MergeStatus::Ok);
  ExpectSound(out);
  const std::string tree = Shell("pdfinfo -struct-text " + Q(out)).output;
  ASSERT_EQ(tree.rfind("Document\n  Part\n", 0), 0u) << tree;
  const std::size_t second = tree.find("\n  Part\n", 16);
  ASSERT_NE(second, std::string::npos) << tree;
  // A part's lines without the indentation of the document and the part;
  // object references without their numbers.
  auto part = [](std::string_view lines) {
    std::string text;
    for (std::size_t at = 0; at < lines.size();) {
      std::size_t end = lines.find('\n', at);
      if (end == std::string_view::npos) end = lines.size();
      const std::string_view line = lines.substr(at, end - at);
      if (line.substr(0, 4) == "    ") text.append(line.substr(4)).append("\n");
      at = end + 1;
    }
    return text;
  };
  const std::string first = part(std::string_view(tree).substr(16, second - 16));
  const std::string last = part(std::string_view(tree).substr(second + 8));
  auto unnumbered = [](std::string text) {
    for (std::size_t at = text.find("Object "); at != std::string::npos; at = text.find("Object ", at + 1)) {
      const std::size_t end = text.find('\n', at);
      text.replace(at, end == std::string::npos ? std::string::npos : end - at, "Object");
    }
    return text;
  };
  EXPECT_EQ(unnumbered(first), unnumbered(Shell("pdfinfo -struct-text " + Q(paths[0])).output));
  // The second source's ID is taken by the first's.
  std::string renamed = unnumbered(Shell("pdfinfo -struct-text " + Q(paths[2])).output);
  renamed.replace(renamed.find("<sect>"), 6, "<sect_2>");
  EXPECT_EQ(unnumbered(last), renamed);
  EXPECT_NE(last.find("\"B two\""), std::string::npos) << last;
}

TEST_F(MergeKeptParts, HiddenLayersStayHidden) {
  const std::u16string a = Copy(u"pdf/layers.pdf", u"flyer-a.pdf");
  const std::u16string b = Copy(u"pdf/layers.pdf", u"flyer-b.pdf");
  const std::u16string out = dir / u"out.pdf";
  ASSERT_EQ(MergePdfFiles({a, TestDataPath(u"pdf/toc_form.pdf"), b}, {}, out, result), MergeStatus::Ok);
  ASSERT_EQ(result.pageCount, 5);
  ExpectSound(out);
  const std::string original = Render(TestDataPath(u"pdf/layers.pdf"), 1);
  EXPECT_EQ(Render(out, 1), original);
  EXPECT_EQ(Render(out, 5), original);
  const std::string text = Text(out);
  EXPECT_EQ(Occurrences(text, "Welcome"), 2) << text;
  EXPECT_EQ(Occurrences(text, "Willkommen"), 0) << text;
  const std::vector<std::string> summary = Summary(out);
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(summary.back(), "layers 4 on 2 off 2 order 4");
}

TEST_F(MergeKeptParts, NoLayersNoFormWritesNeither) {
  const std::u16string out = dir / u"plain.pdf";
  ASSERT_EQ(MergePdfFiles({TestDataPath(u"pdf/plain.pdf")}, {}, out, result), MergeStatus::Ok);
  const std::string catalog = Shell("qpdf --show-object=1 " + Q(out)).output;
  EXPECT_EQ(catalog.find("/OCProperties"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("/AcroForm"), std::string::npos) << catalog;
}

// Every revision of the standard handler that opens with the empty user
// password, object streams and crypt filters of /Identity included: the
// merged file is not encrypted and renders like the unencrypted original.
TEST_F(MergeKeptParts, EncryptedSourcesRenderLikeTheOriginal) {
  const std::u16string source = TestDataPath(u"pdf/encrypted/source.pdf");
  const std::string page1 = Render(source, 1);
  const std::string page2 = Render(source, 2);
  for (const char16_t* name :
       {u"rc4_40", u"rc4_128", u"rc4_128_v4", u"aes_128", u"aes_128_objstm", u"aes_128_clear_metadata",
        u"aes_128_identity", u"aes_128_crypt_filter_identity", u"aes_256_r5", u"aes_256", u"aes_256_objstm"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    const std::u16string in = TestDataPath(u"pdf/encrypted/" + std::u16string(name) + u".pdf");
    const std::u16string out = dir / (std::u16string(name) + u"-merged.pdf");
    ASSERT_EQ(MergePdfFiles({in}, {}, out, result), MergeStatus::Ok);
    EXPECT_EQ(result.pageCount, 2);
    ExpectSound(out);
    EXPECT_NE(Shell("qpdf --show-encryption " + Q(out)).output.find("File is not encrypted"), std::string::npos);
    EXPECT_EQ(Render(out, 1), page1);
    EXPECT_EQ(Render(out, 2), page2);
    const std::string text = Text(out);
    EXPECT_NE(text.find("Page 1 secret"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 secret"), std::string::npos) << text;
  }
}

// Files that need a password, opened through the merge's unlock with their
// user or owner password (Chinese ones included): the merged file renders
// like the unencrypted original.
TEST_F(MergeKeptParts, LockedSourcesOpenedWithAPasswordRenderLikeTheOriginal) {
  const std::u16string source = TestDataPath(u"pdf/encrypted/source.pdf");
  const std::string page1 = Render(source, 1);
  const std::string page2 = Render(source, 2);
  struct Case {
    const char16_t* name;
    const char16_t* password;
  };
  for (const Case& c : {Case{u"locked_rc4_40", u"owner-pw"}, Case{u"locked_rc4_128", u"user-pw"},
                        Case{u"locked_aes_128", u"owner-pw"}, Case{u"locked_aes_256_r5", u"user-pw"},
                        Case{u"locked_aes_256", u"owner-pw"}, Case{u"locked_aes_256_cjk", u"用户密码"},
                        Case{u"locked_aes_128_cjk", u"所有者"}}) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    MergeSettings settings;
    int asked = 0;
    settings.unlock = [&](const std::u16string&, const MergeSettings::TryPassword& tryPassword) {
      ++asked;
      EXPECT_FALSE(tryPassword(u"wrong"));
      return tryPassword(c.password) ? OpenFailure::None : OpenFailure::WrongPassword;
    };
    const std::u16string out = dir / (std::u16string(c.name) + u"-merged.pdf");
    const std::vector<MergeSource> sources = {{TestDataPath(u"pdf/encrypted/" + std::u16string(c.name) + u".pdf"), nullptr}};
    ASSERT_EQ(MergePdfSources(sources, {}, out, settings, result), MergeStatus::Ok);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(result.pageCount, 2);
    ExpectSound(out);
    EXPECT_EQ(Render(out, 1), page1);
    EXPECT_EQ(Render(out, 2), page2);
  }
}

TEST_F(MergeKeptParts, PasswordAndPublicKeyFilesAreRefused) {
  const std::u16string out = dir / u"out.pdf";
  struct Refused {
    const char16_t* name;
    const char16_t* reason;
  };
  const Refused refused[] = {{u"user_password", u"(需要打开密码)"},
                             {u"user_password_rc4", u"(需要打开密码)"},
                             {u"public_key", u"(使用证书加密，无法打开)"}};
  std::vector<std::u16string> inputs;
  for (const Refused& r : refused) inputs.push_back(TestDataPath(u"pdf/encrypted/" + std::u16string(r.name) + u".pdf"));
  inputs.push_back(TestDataPath(u"pdf/encrypted/source.pdf"));
  ASSERT_EQ(MergePdfFiles(inputs, {}, out, result), MergeStatus::Ok);
  EXPECT_EQ(result.pageCount, 2);
  EXPECT_EQ(result.mergedSources, std::vector<std::u16string>{inputs.back()});
  EXPECT_EQ(DiagnosticsWith(result, u"(需要打开密码)"), 2);
  EXPECT_EQ(DiagnosticsWith(result, u"(使用证书加密，无法打开)"), 1);
  // Alone, each of them gives nothing to write.
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    const std::u16string none = dir / u"none.pdf";
    EXPECT_EQ(MergePdfFiles({inputs[i]}, {}, none, result), MergeStatus::NoPages);
    EXPECT_FALSE(platform::PathExists(none));
    EXPECT_EQ(DiagnosticsWith(result, refused[i].reason), 1);
  }
}

}  // namespace
