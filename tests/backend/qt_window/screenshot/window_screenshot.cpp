// Renders the real window with a few files listed into a PNG, for the README,
// and with a second name the open-file dialog as the window shows it, in
// Chinese:
//   QT_QPA_PLATFORM=offscreen qt_window_screenshot docs/window-linux.png [docs/dialog-linux.png]
//   QT_QPA_PLATFORM=offscreen qt_window_screenshot --batch docs/window-linux-batch.png
//   QT_QPA_PLATFORM=offscreen qt_window_screenshot --long docs/window-linux-long.png
// (--long: deep folders, the window resized to 1100 x 640). QT_SCALE_FACTOR
// gives the other scales.
// The listed paths need not exist (adding never checks). With --batch the
// window is in the middle of a batch: started by the convert button as usual,
// only its worker is held (it never runs), and the worker's reports for the
// third of five files are delivered to the model as the real worker's are.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/conversion_job.h"
#include "gui/qt/qt_translation.h"
#include "gui/qt/window_main.h"

namespace {

// Settings of its own, so that the user's kept placement and options play
// no role and none is left behind.
QtWindowSeams OwnSettings() {
  QtWindowSeams seams;
  seams.settingsFile = QDir::temp().filePath(QStringLiteral("tolvex-screenshot-%1.ini").arg(QCoreApplication::applicationPid()));
  return seams;
}

class HeldWorkerWindow final : public TolvexMainWindow {
 public:
  HeldWorkerWindow() : TolvexMainWindow(OwnSettings()) {}
  ~HeldWorkerWindow() override { QFile::remove(QDir::temp().filePath(QStringLiteral("tolvex-screenshot-%1.ini").arg(QCoreApplication::applicationPid()))); }
  bool StartWorker(std::unique_ptr<ConversionJob> job) override {
    held_ = std::move(job);
    return true;
  }
  void FinishWorker() override {}

 private:
  std::unique_ptr<ConversionJob> held_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool batch = argc == 3 && std::strcmp(argv[1], "--batch") == 0;
  const bool longPaths = argc == 3 && std::strcmp(argv[1], "--long") == 0;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: qt_window_screenshot WINDOW.png [DIALOG.png] | --batch|--long WINDOW.png\n");
    return 64;
  }
  const char* output = batch || longPaths ? argv[2] : argv[1];
  const char* dialogOutput = !batch && !longPaths && argc == 3 ? argv[2] : nullptr;
  QApplication app(argc, argv);
  InstallQtTranslation(app);
  HeldWorkerWindow window;
  window.Model().AddPaths({u"/home/li/文档/2026年度报告.docx", u"/home/li/图片/照片_01.jpg",
                           u"/home/li/图片/02-logo.png", u"/home/li/下载/合同扫描件.pdf",
                           u"/home/li/文档/项目汇报.pptx"});
  if (longPaths) {
    const std::u16string deep = u"/home/li/工作/2026/客户资料/华东区/上海分公司/年度审计与合规检查/第三季度/扫描件与附件";
    window.Model().AddPaths({deep + u"/审计报告终稿（盖章版）.pdf", deep + u"/现场照片_0001.jpg",
                             deep + u"/附件二 财务明细表.xlsx"});
    window.resize(1100, 640);
  }
  window.show();
  if (batch) {
    qobject_cast<QPushButton*>(window.Control(ControlId::Convert))->click();
    const std::u16string status = u"正在转换 (3/5)：2026年度报告.docx";
    window.Model().OnStatusText(&status);
    window.Model().OnProgress({2, 5, false});
  } else {
    window.FileList()->item(1)->setSelected(true);
  }
  QFileDialog dialog(&window);
  ConfigureOpenFilesDialog(dialog);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(QDir::homePath());
  int rc = 1;
  QTimer::singleShot(500, [&] {
    rc = window.grab().save(QString::fromLocal8Bit(output), "PNG") ? 0 : 1;
    // Ends a batch without a result box, so that quitting closes the window
    // instead of asking whether to cancel.
    if (batch) window.Model().OnJobDone(nullptr);
    if (dialogOutput) {
      dialog.show();
      QTimer::singleShot(500, [&] {
        if (!dialog.grab().save(QString::fromLocal8Bit(dialogOutput), "PNG")) rc = 1;
        app.quit();
      });
    } else {
      app.quit();
    }
  });
  app.exec();
  return rc;
}
