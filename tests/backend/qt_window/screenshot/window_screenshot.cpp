// Renders the real window with a few files listed into a PNG, for the README:
//   xvfb-run -a qt_window_screenshot docs/window-linux.png
//   QT_QPA_PLATFORM=offscreen qt_window_screenshot --batch docs/window-linux-batch.png
// The listed paths need not exist (adding never checks). With --batch the
// window is in the middle of a batch: started by the convert button as usual,
// only its worker is held (it never runs), and the worker's reports for the
// third of five files are delivered to the model as the real worker's are.
#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/conversion_job.h"
#include "gui/qt/window_main.h"

namespace {

class HeldWorkerWindow final : public TolvexMainWindow {
 public:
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
  if (argc != 2 && !batch) {
    std::fprintf(stderr, "usage: qt_window_screenshot [--batch] OUTPUT.png\n");
    return 64;
  }
  const char* output = argv[argc - 1];
  QApplication app(argc, argv);
  HeldWorkerWindow window;
  window.Model().AddPaths({u"/home/li/文档/2026年度报告.docx", u"/home/li/图片/01-照片.jpg",
            u"/home/li/图片/02-logo.png", u"/home/li/下载/合同扫描件.pdf",
            u"/home/li/文档/项目汇报.pptx"});
  window.show();
  if (batch) {
    qobject_cast<QPushButton*>(window.Control(ControlId::Convert))->click();
    const std::u16string status = u"正在转换 (3/5)：2026年度报告.docx";
    window.Model().OnStatusText(&status);
    window.Model().OnProgress({2, 5, false});
  } else {
    window.FileList()->item(1)->setSelected(true);
  }
  int rc = 1;
  QTimer::singleShot(500, [&] {
    rc = window.grab().save(QString::fromLocal8Bit(output), "PNG") ? 0 : 1;
    // Ends a batch without a result box, so that quitting closes the window
    // instead of asking whether to cancel.
    if (batch) window.Model().OnJobDone(nullptr);
    app.quit();
  });
  app.exec();
  return rc;
}
