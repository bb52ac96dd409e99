// Renders the real window with a few files listed into a PNG, for the README,
// and with a second name the open-file dialog as the window shows it, in
// Chinese:
//   QT_QPA_PLATFORM=offscreen qt_window_screenshot docs/window-linux.png [docs/dialog-linux.png]
// The listed paths need not exist (adding never checks).
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "gui/qt/qt_translation.h"
#include "gui/qt/window_main.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: qt_window_screenshot WINDOW.png [DIALOG.png]\n");
    return 64;
  }
  QApplication app(argc, argv);
  InstallQtTranslation(app);
  TolvexMainWindow window;
  window.Model().AddPaths({u"/home/li/文档/2026年度报告.docx", u"/home/li/图片/照片_01.jpg",
                           u"/home/li/图片/02-logo.png", u"/home/li/下载/合同扫描件.pdf",
                           u"/home/li/文档/项目汇报.pptx"});
  window.FileList()->item(1)->setSelected(true);
  window.show();
  QFileDialog dialog(&window);
  ConfigureOpenFilesDialog(dialog);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(QDir::homePath());
  int rc = 1;
  QTimer::singleShot(500, [&] {
    rc = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    if (argc == 3) {
      dialog.resize(640, 420);
      dialog.show();
      QTimer::singleShot(500, [&] {
        if (!dialog.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) rc = 1;
        app.quit();
      });
    } else {
      app.quit();
    }
  });
  app.exec();
  return rc;
}
