// The image options from the real Qt window: the button, the dialog, the
// settings file across a restart, the support note, the next batch.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSettings>

#include "app/image_options_settings.h"
#include "qt_window_fixture.h"

namespace {

// Picks an entry by its stored data, so the labels and their order can change freely. The
// assertions leave only this function: after a failure the caller carries on with the combo box
// unchanged.
void Choose(QDialog& dialog, const char* name, int data) {
  auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  ASSERT_NE(box, nullptr) << name;
  // findData gives -1 when no entry carries the value.
  const int index = box->findData(data);
  ASSERT_GE(index, 0) << name << " " << data;
  box->setCurrentIndex(index);
}

// A missing combo box reads as -1, which shows up as a mismatch in the caller's vector instead of
// a crash.
int Current(QDialog& dialog, const char* name) {
  auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  return box ? box->currentData().toInt() : -1;
}

// The window closed and a new one opened over the same settings file.
std::unique_ptr<TolvexMainWindow> Reopen(std::unique_ptr<TolvexMainWindow>& window, const std::u16string& settings) {
  // The old window goes first, so two windows never share the settings file. The caller's pointer
  // is null afterwards, and the tests go on with the returned window.
  window.reset();
  QtWindowSeams seams;
  seams.settingsFile = QString::fromStdU16String(settings);
  auto again = std::make_unique<TolvexMainWindow>(std::move(seams));
  QCoreApplication::processEvents();
  return again;
}

TEST_F(QtWindowTest, OptionsChosenInTheDialogAreRememberedAndUsed) {
  auto* button = Control<QPushButton>(ControlId::Options);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(FromQString(button->text()), u"选项(&O)…");
  EXPECT_EQ(FromQString(window->SupportNoteText()), kSupportNoteText);

  std::vector<int> opened;
  answerOptions = [&](QDialog& d) {
    // The values are read before anything is chosen, so they show what the dialog opened with.
    opened = {Current(d, "pageSize"), Current(d, "orientation"), Current(d, "fit"), Current(d, "margin"),
              Current(d, "size")};
    Choose(d, "pageSize", static_cast<int>(PageSizeChoice::A4));
    // The margin entries carry millimetres as their data, so 10 here becomes marginMm = 10.
    Choose(d, "margin", 10);
    Choose(d, "size", static_cast<int>(ImageSizeChoice::Standard));
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<int>{0, 0, 0, 0, 0})) << "the defaults at first";
  // Starts from the defaults and changes only three fields, so the comparison also proves that
  // orientation and fit were left alone.
  ImageOptions expected;
  expected.pageSize = PageSizeChoice::A4;
  expected.marginMm = 10;
  expected.size = ImageSizeChoice::Standard;
  EXPECT_EQ(Model().CurrentImageOptions(), expected);
  // The summary is put in front of the fixed note, which itself stays whole.
  EXPECT_EQ(FromQString(window->SupportNoteText()), std::u16string(u"页面：A4 适应，10 mm；压缩：标准　") + kSupportNoteText);

  // Cancelled: nothing changes.
  answerOptions = [&](QDialog& d) {
    // The change is made in the dialog before it is rejected, so this shows that choices reach the
    // model only on acceptance.
    Choose(d, "fit", static_cast<int>(PageFit::Cover));
    return int(QDialog::Rejected);
  };
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(Model().CurrentImageOptions(), expected);

  std::unique_ptr<ConversionJob> held;
  // The job is kept in `held` and not run, so the input path need not exist and the job can be
  // inspected.
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  QTest::mouseClick(Control<QPushButton>(ControlId::Convert), Qt::LeftButton);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->imageOptions, expected);
  // No worker will report for a held job, so the test ends the batch itself before the window is
  // destroyed.
  Model().OnJobDone(nullptr);

  // A restart over the same settings.
  std::unique_ptr<TolvexMainWindow> reopened = Reopen(window, settingsDir / u"settings.ini");
  TolvexMainWindow& again = *reopened;
  // The settings file is all the new window is given from the old one, so equal options must have
  // come through it.
  EXPECT_EQ(again.Model().CurrentImageOptions(), expected);
  EXPECT_EQ(FromQString(again.SupportNoteText()),
            std::u16string(u"页面：A4 适应，10 mm；压缩：标准　") + kSupportNoteText);
}

// The merged file's sheet layout and cut lines, in the same dialog: kept,
// handed to the batch, restored after a restart.
TEST_F(QtWindowTest, SheetLayoutChosenInTheDialogIsRememberedAndUsed) {
  std::vector<int> opened;
  answerOptions = [&](QDialog& d) {
    auto* lines = d.findChild<QCheckBox*>(QStringLiteral("cutLines"));
    // A missing check box gives -1, so the comparison with {1, 1} fails instead of a null pointer
    // being used.
    opened = {Current(d, "sheetLayout"), lines ? int(lines->isChecked()) : -1};
    if (lines) {
      EXPECT_EQ(FromQString(lines->text()), u"裁剪线");
    }
    auto* box = d.findChild<QComboBox*>(QStringLiteral("sheetLayout"));
    std::vector<std::u16string> labels;
    // Without the combo box the loop does not run, and the empty label list fails the comparison
    // below.
    for (int i = 0; box && i < box->count(); ++i) labels.push_back(FromQString(box->itemText(i)));
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"每页一份", u"每张A4两份", u"每张A4四份"}));
    // This is the entry's data, not its position: the dialog opens on 1 for one a page, and 2 is
    // stored as TwoPerSheet.
    Choose(d, "sheetLayout", 2);
    if (lines) lines->setChecked(false);
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(Control<QPushButton>(ControlId::Options), Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<int>{1, 1})) << "one a page, with cut lines, at first";
  EXPECT_EQ(Model().CurrentSheetOptions().layout, SheetLayout::TwoPerSheet);
  EXPECT_FALSE(Model().CurrentSheetOptions().cutLines);

  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.pdf"});
  QTest::mouseClick(Control<QPushButton>(ControlId::Convert), Qt::LeftButton);
  ASSERT_NE(held, nullptr);
  // The job carries its own sheet options, so they are checked there as well as in the model.
  EXPECT_EQ(held->sheets.layout, SheetLayout::TwoPerSheet);
  EXPECT_FALSE(held->sheets.cutLines);
  Model().OnJobDone(nullptr);

  std::unique_ptr<TolvexMainWindow> reopened = Reopen(window, settingsDir / u"settings.ini");
  TolvexMainWindow& again = *reopened;
  // Both values differ from the defaults, so a window that ignored the file would fail here.
  EXPECT_EQ(again.Model().CurrentSheetOptions().layout, SheetLayout::TwoPerSheet);
  EXPECT_FALSE(again.Model().CurrentSheetOptions().cutLines);
}

TEST_F(QtWindowTest, DamagedOrForeignSettingsFallBackToTheDefault) {
  window.reset();
  const QString file = QString::fromStdU16String(settingsDir / u"damaged.ini");
  {
    // QSettings writes pending changes when it is destroyed, so this block has to end before the
    // window reads the file.
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue("PageSize", QStringList{"a4", "a3"});  // not a text
    // Not an accepted value for the fit, so the default is expected for it.
    settings.setValue("Fit", "fill");
    settings.setValue("MarginMm", "20");
    settings.setValue("ImageSize", "small");
  }
  QtWindowSeams seams;
  seams.settingsFile = file;
  TolvexMainWindow again(std::move(seams));
  QCoreApplication::processEvents();
  // Each key is judged on its own: the page size and the fit fall back to their defaults, while
  // the text "20" still becomes 20 mm and "small" is still taken.
  ImageOptions expected;
  expected.marginMm = 20;
  expected.size = ImageSizeChoice::Small;
  EXPECT_EQ(again.Model().CurrentImageOptions(), expected);
}

}  // namespace
