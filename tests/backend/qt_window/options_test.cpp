// The image options from the real Qt window: the button, the dialog, the
// settings file across a restart, the support note, the next batch.
#include <QComboBox>
#include <QDialog>
#include <QSettings>

#include "app/image_options_settings.h"
#include "qt_window_fixture.h"

namespace {

void Choose(QDialog& dialog, const char* name, int data) {
  auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  ASSERT_NE(box, nullptr) << name;
  const int index = box->findData(data);
  ASSERT_GE(index, 0) << name << " " << data;
  box->setCurrentIndex(index);
}

int Current(QDialog& dialog, const char* name) {
  auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  return box ? box->currentData().toInt() : -1;
}

TEST_F(QtWindowTest, OptionsChosenInTheDialogAreRememberedAndUsed) {
  auto* button = Control<QPushButton>(ControlId::Options);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(FromQString(button->text()), u"选项(&O)…");
  EXPECT_EQ(FromQString(window->SupportNoteText()), kSupportNoteText);

  std::vector<int> opened;
  answerOptions = [&](QDialog& d) {
    opened = {Current(d, "pageSize"), Current(d, "orientation"), Current(d, "fit"), Current(d, "margin"),
              Current(d, "size")};
    Choose(d, "pageSize", static_cast<int>(PageSizeChoice::A4));
    Choose(d, "margin", 10);
    Choose(d, "size", static_cast<int>(ImageSizeChoice::Standard));
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<int>{0, 0, 0, 0, 0})) << "the defaults at first";
  ImageOptions expected;
  expected.pageSize = PageSizeChoice::A4;
  expected.marginMm = 10;
  expected.size = ImageSizeChoice::Standard;
  EXPECT_EQ(Model().CurrentImageOptions(), expected);
  EXPECT_EQ(FromQString(window->SupportNoteText()), std::u16string(u"页面：A4 适应，10 mm；压缩：标准　") + kSupportNoteText);

  // Cancelled: nothing changes.
  answerOptions = [&](QDialog& d) {
    Choose(d, "fit", static_cast<int>(PageFit::Cover));
    return int(QDialog::Rejected);
  };
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(Model().CurrentImageOptions(), expected);

  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  QTest::mouseClick(Control<QPushButton>(ControlId::Convert), Qt::LeftButton);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->imageOptions, expected);
  Model().OnJobDone(nullptr);

  // A restart over the same settings.
  window.reset();
  QtWindowSeams seams;
  seams.settingsFile = QString::fromStdU16String(settingsDir / u"settings.ini");
  TolvexMainWindow again(std::move(seams));
  QCoreApplication::processEvents();
  EXPECT_EQ(again.Model().CurrentImageOptions(), expected);
  EXPECT_EQ(FromQString(again.SupportNoteText()),
            std::u16string(u"页面：A4 适应，10 mm；压缩：标准　") + kSupportNoteText);
}

TEST_F(QtWindowTest, DamagedOrForeignSettingsFallBackToTheDefault) {
  window.reset();
  const QString file = QString::fromStdU16String(settingsDir / u"damaged.ini");
  {
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue("PageSize", QStringList{"a4", "a3"});  // not a text
    settings.setValue("Fit", "fill");
    settings.setValue("MarginMm", "20");
    settings.setValue("ImageSize", "small");
  }
  QtWindowSeams seams;
  seams.settingsFile = file;
  TolvexMainWindow again(std::move(seams));
  QCoreApplication::processEvents();
  ImageOptions expected;
  expected.marginMm = 20;
  expected.size = ImageSizeChoice::Small;
  EXPECT_EQ(again.Model().CurrentImageOptions(), expected);
}

}  // namespace
