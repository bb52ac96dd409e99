// The Linux window: tolvex-pdf-tools. Command-line arguments are ignored.
#include <QApplication>

#include "gui/qt/window_main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TolvexMainWindow window;
  window.show();
  return app.exec();
}
