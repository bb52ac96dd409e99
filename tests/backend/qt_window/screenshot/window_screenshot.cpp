// Renders the real window with a few files listed into a PNG, for the README:
//   xvfb-run -a qt_window_screenshot docs/window-linux.png
// The listed paths need not exist (adding never checks).
#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "gui/qt/window_main.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qt_window_screenshot OUTPUT.png\n");
    return 64;
  }
  QApplication app(argc, argv);
  TolvexMainWindow window;
  window.Model().AddPaths({u"/home/li/文档/2026年度报告.docx", u"/home/li/图片/01-照片.jpg",
            u"/home/li/图片/02-logo.png", u"/home/li/下载/合同扫描件.pdf",
            u"/home/li/文档/项目汇报.pptx"});
  window.FileList()->item(1)->setSelected(true);
  window.show();
  int rc = 1;
  QTimer::singleShot(500, [&] {
    rc = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    app.quit();
  });
  app.exec();
  return rc;
}
