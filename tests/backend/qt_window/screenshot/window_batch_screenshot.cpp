// Renders the real window in the middle of a batch into a PNG, for the
// README:
//   QT_QPA_PLATFORM=offscreen qt_window_batch_screenshot docs/window-linux-batch.png
// The batch is started by the convert button as usual; only its worker is
// held (it never runs), and the worker's reports for the third of five files
// are delivered to the model as the real worker's would be.
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: qt_window_batch_screenshot OUTPUT.png\n");
    return 64;
  }
  QApplication app(argc, argv);
  HeldWorkerWindow window;
  window.Model().AddPaths({u"/home/li/文档/2026年度报告.docx", u"/home/li/图片/01-照片.jpg",
                           u"/home/li/图片/02-logo.png", u"/home/li/下载/合同扫描件.pdf",
                           u"/home/li/文档/项目汇报.pptx"});
  window.show();
  qobject_cast<QPushButton*>(window.Control(ControlId::Convert))->click();
  const std::u16string status = u"正在转换 (3/5)：2026年度报告.docx";
  window.Model().OnStatusText(&status);
  window.Model().OnProgress({2, 5, false});
  int rc = 1;
  QTimer::singleShot(500, [&] {
    rc = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    // Ends the batch without a result box, so that quitting closes the window
    // instead of asking whether to cancel.
    window.Model().OnJobDone(nullptr);
    app.quit();
  });
  app.exec();
  return rc;
}
