// Batches through the real window: the busy state and the refusal to close
// with a worker the test holds, then whole batches of the sample files with
// the real worker, with and without merging.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "app/conversion_job.h"
#include "base/format.h"
#include "base/path.h"
#include "platform/fs.h"
#include "qt_window_fixture.h"
#include "support/temp_dir.h"

namespace {

using Paths = std::vector<std::u16string>;

TEST_F(QtWindowTest, CloseDuringABatchAsksAndIsRefusedWhileItsResultIsShown) {
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  Click(ControlId::Convert);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->files, Model().InputFiles());
  EXPECT_FALSE(held->merge);
  EXPECT_EQ(held->mergeName, u"转换结果");
  EXPECT_TRUE(Model().Busy());
  EXPECT_TRUE(Control(ControlId::Convert)->isEnabled());
  EXPECT_EQ(Status(), u"正在处理，请稍候...");

  // Answered No: the batch goes on.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(shell.questions.size(), 1u);
  EXPECT_EQ(shell.questions[0].text, u"正在转换，是否取消并退出？");
  EXPECT_FALSE(held->cancel->Requested());
  EXPECT_TRUE(boxes.empty());

  // The list is locked while the batch runs.
  Click(ControlId::ClearList);
  EXPECT_EQ(Rows(), held->files);

  bool closedWhileShown = true;
  whileBoxOpen = [&](const Box& b) {
    if (b.caption == u"转换完成") closedWhileShown = window->close();
  };
  std::u16string done = u"转换完成\n全部转换成功，共 1 个文件。\n\n输出目录：\n/x/";
  Model().OnJobDone(&done);
  EXPECT_FALSE(closedWhileShown);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"全部转换成功，共 1 个文件。\n\n输出目录：\n/x/");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
  EXPECT_EQ(boxes[1].text, u"正在转换，请稍候...");
  EXPECT_EQ(Status(), u"就绪");
  EXPECT_TRUE(Control(ControlId::Convert)->isEnabled());
  EXPECT_FALSE(Model().Busy());
  whileBoxOpen = nullptr;
  EXPECT_TRUE(window->close());
}

TEST_F(QtWindowTest, AWorkerThreadThatCannotStartIsReported) {
  // Returning false stands for a thread that did not start. The window must then undo its busy
  // state, or the close at the end would not go through.
  shell.startWorker = [](std::unique_ptr<ConversionJob>) { return false; };
  SetList({u"/x/a.jpg"});
  Click(ControlId::Convert);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Box{u"无法创建工作线程。", u"错误", MessageIcon::Error}));
  EXPECT_FALSE(Model().Busy());
  EXPECT_TRUE(Control(ControlId::Convert)->isEnabled());
  EXPECT_TRUE(window->close());
}

TEST_F(QtWindowTest, TheJobTakesTheMergeFlagAndAtMost511CharactersOfTheName) {
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  Control<QLineEdit>(ControlId::MergeName)->setText(QString(600, QChar(u'名')));
  Click(ControlId::Convert);
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(held->merge);
  EXPECT_EQ(held->mergeName, std::u16string(511, u'名'));
  Model().OnJobDone(nullptr);

  // Merging, a name too long for the rule is refused before anything starts.
  held.reset();
  QTest::mouseClick(Control<QCheckBox>(ControlId::Merge), Qt::LeftButton);
  Click(ControlId::Convert);
  EXPECT_EQ(held, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Box{u"合并文件名太长（最多 150 个字符）。", u"提示", MessageIcon::Warning}));
  boxes.clear();
  Control<QLineEdit>(ControlId::MergeName)->setText(QString(150, QChar(u'名')));
  Click(ControlId::Convert);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->merge);
  EXPECT_EQ(held->mergeName, std::u16string(150, u'名'));
  Model().OnJobDone(nullptr);
  EXPECT_FALSE(Model().Busy());
  EXPECT_TRUE(boxes.empty());
}

// The committed samples, copied into a fresh folder and dropped on the list.
class QtSampleBatchTest : public QtWindowTest {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    QDir samples(QStringLiteral(TOLVEX_SAMPLES_DIR));
    for (const QString& name : samples.entryList(QDir::Files, QDir::Name)) {
      // Scripts and dot files in the samples folder are not input for a batch.
      if (name.endsWith(QStringLiteral(".sh")) || name.startsWith(u'.')) continue;
      std::string data;
      std::u16string from = FromQString(samples.filePath(name));
      if (platform::ReadWholeFile(from, data) != platform::ReadStatus::Ok) continue;
      ASSERT_TRUE(platform::WriteWholeFile(dir / FromQString(name), data));
      // Only files really copied are recorded, since the tests compare their counts and results
      // with this list.
      names.push_back(FromQString(name));
    }
    // With no samples the loops over names would check nothing and still pass.
    ASSERT_GE(names.size(), 3u);
    std::u16string folder = dir.path();
    // The folder's path ends with a separator, which is removed before the folder is dropped on
    // the list.
    folder.pop_back();
    Model().AddDroppedPaths({folder});
    ASSERT_EQ(Model().InputFiles().size(), names.size());
    // Texts shown while the list was filled must not precede those of the batch, which the tests
    // compare from the first one on.
    shell.statuses.clear();
  }

  // Presses the button and waits for the result box.
  const Box& RunBatch() {
    Click(ControlId::Convert);
    EXPECT_TRUE(Model().Busy());
    EXPECT_TRUE(Control(ControlId::Convert)->isEnabled());
    EXPECT_EQ(Control<QPushButton>(ControlId::Convert)->text(), QStringLiteral("取消"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Model().Busy(); }, 240000));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(shell.openOffers, 1);
    EXPECT_TRUE(Control(ControlId::Convert)->isEnabled());
    EXPECT_EQ(Control<QPushButton>(ControlId::Convert)->text(), QStringLiteral("一键转换为PDF(&C)"));
    EXPECT_FALSE(Control(ControlId::Progress)->isVisible());
    EXPECT_EQ(Status(), u"就绪");
    return boxes.back();
  }

  // The progress texts the worker must have sent, in order.
  Paths ExpectedProgress() {
    // For a.docx and b.jpg this gives the starting text, then (1/2) with a.docx and (2/2) with
    // b.jpg. The closing texts depend on merging, so the callers add them.
    Paths out = {u"正在处理，请稍候..."};
    const int n = static_cast<int>(Model().InputFiles().size());
    for (int i = 0; i < n; ++i)
      out.push_back(FormatText(u"正在转换 (%d/%d)：%s", i + 1, n,
                               PathFileName(Model().InputFiles()[static_cast<std::size_t>(i)])));
    return out;
  }

  // The bar's reports the worker must have sent: 0 of N at the start, then
  // one per file, then the merge as busy.
  std::vector<BatchProgress> ExpectedBar(bool merging) {
    const int n = static_cast<int>(Model().InputFiles().size());
    std::vector<BatchProgress> out;
    // Runs up to and including n: three files give 0, 1, 2 and 3 of 3, and merging adds 3 of 3
    // once more, marked busy.
    for (int i = 0; i <= n; ++i) out.push_back({i, n, false});
    if (merging) out.push_back({n, n, true});
    return out;
  }

  TempDir dir;
  Paths names;
};

TEST_F(QtSampleBatchTest, WithoutMergingEachInputGetsItsPdfBesideIt) {
  const Box& result = RunBatch();
  Paths progress = ExpectedProgress();
  progress.push_back(u"就绪");
  EXPECT_EQ(shell.statuses, progress);
  EXPECT_EQ(shell.progressSeen, ExpectedBar(false));

  int converted = 0;
  for (const std::u16string& name : names) {
    // A PDF in the list needs no conversion, so it is left out of the count in the result text,
    // although the progress texts do number it.
    if (PathExtensionLower(name) == u".pdf") continue;
    ++converted;
    std::string pdf;
    EXPECT_EQ(platform::ReadWholeFile(dir / (PathStem(name) + u".pdf"), pdf), platform::ReadStatus::Ok)
        << Utf16ToUtf8(name);
    // rfind limited to position 0 tests for a prefix without searching the rest of the file.
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << Utf16ToUtf8(name);
  }
  EXPECT_EQ(result.caption, u"转换完成") << Utf16ToUtf8(result.text);
  EXPECT_EQ(result.text, FormatText(u"全部转换成功，共 %d 个文件。\n\n输出目录：\n%s", converted,
                                    dir.path()));
  EXPECT_EQ(result.icon, MessageIcon::Information);
}

TEST_F(QtSampleBatchTest, WithMergingEverythingBecomesOnePdf) {
  QTest::mouseClick(Control<QCheckBox>(ControlId::Merge), Qt::LeftButton);
  Control<QLineEdit>(ControlId::MergeName)->setText(QStringLiteral("样例"));
  const Box& result = RunBatch();
  Paths progress = ExpectedProgress();
  progress.push_back(u"正在合并PDF...");
  progress.push_back(u"就绪");
  EXPECT_EQ(shell.statuses, progress);
  EXPECT_EQ(shell.progressSeen, ExpectedBar(true));

  const std::u16string merged = dir / u"样例_合并.pdf";
  EXPECT_EQ(result.caption, u"合并完成") << Utf16ToUtf8(result.text);
  // Only the beginning is compared, because the counts after it depend on the samples and on the
  // converters.
  EXPECT_EQ(result.text.rfind(u"已生成：\n" + merged + u"\n\n共 ", 0), 0u) << Utf16ToUtf8(result.text);
  // One bookmark per merged file; merged and skipped files add up to the inputs.
  QRegularExpression counts(QStringLiteral("共 (\\d+) 页 / (\\d+) 个书签（并入 (\\d+) 个文件）"));
  QRegularExpressionMatch m = counts.match(ToQString(result.text));
  ASSERT_TRUE(m.hasMatch()) << Utf16ToUtf8(result.text);
  const int pages = m.captured(1).toInt(), bookmarks = m.captured(2).toInt();
  const int mergedFiles = m.captured(3).toInt();
  EXPECT_EQ(bookmarks, mergedFiles);
  // A merged file brings at least one page.
  EXPECT_GE(pages, mergedFiles);
  // The line about skipped files is optional, and its absence means that none were skipped. With
  // five samples, four merged and one skipped must add up to five.
  int skipped = 0;
  QRegularExpressionMatch s =
      QRegularExpression(QStringLiteral("有 (\\d+) 个文件无法解析，已跳过")).match(ToQString(result.text));
  if (s.hasMatch()) skipped = s.captured(1).toInt();
  EXPECT_EQ(mergedFiles + skipped, static_cast<int>(names.size()));
  std::string pdf;
  ASSERT_EQ(platform::ReadWholeFile(merged, pdf), platform::ReadStatus::Ok);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), ToQString(merged)});
  ASSERT_TRUE(qpdf.waitForFinished(60000));
  EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
  // No per-input PDF is placed when merging.
  for (const std::u16string& name : names) {
    if (PathExtensionLower(name) == u".pdf") continue;
    EXPECT_FALSE(platform::PathExists(dir / (PathStem(name) + u".pdf"))) << Utf16ToUtf8(name);
  }
}

// The window as the program makes it, reports coalesced: what shows is in
// list order, and the last file's text and the full bar come before the end.
class QtCoalescedBatchTest : public QtSampleBatchTest {
 protected:
  void SetUp() override {
    // Set before the base class sets up, so that the interval is already in place when the window
    // is prepared.
    statusInterval = kStatusInterval;
    QtSampleBatchTest::SetUp();
  }
};

TEST_F(QtCoalescedBatchTest, TheLastReportsAlwaysShow) {
  RunBatch();
  Paths expected = ExpectedProgress();
  expected.push_back(u"就绪");
  // Guards the size() - 2 below, which would wrap around on a shorter list.
  ASSERT_GE(shell.statuses.size(), 3u);
  EXPECT_EQ(shell.statuses.front(), expected.front());
  // The last but one text is that of the last file, (n/n), which coalescing must not swallow.
  EXPECT_EQ(shell.statuses[shell.statuses.size() - 2], expected[expected.size() - 2]);
  EXPECT_EQ(shell.statuses.back(), u"就绪");
  std::size_t at = 0;  // each shown text later in the expected list than the one before
  // Texts may be missing but not out of order. If only the first, the third file's and the last
  // text show, the walk passes; the second file's text followed by the first's runs to the end and
  // fails.
  for (const std::u16string& status : shell.statuses) {
    while (at < expected.size() && expected[at] != status) ++at;
    EXPECT_LT(at, expected.size()) << Utf16ToUtf8(status);
  }
  const int n = static_cast<int>(Model().InputFiles().size());
  ASSERT_FALSE(shell.progressSeen.empty());
  // The bar must finish full and not busy, even if reports in between were dropped.
  EXPECT_EQ(shell.progressSeen.back(), (BatchProgress{n, n, false}));
}

}  // namespace
