// The Linux window: tolvex-pdf-tools [FILE|FOLDER]... The arguments are added
// to the list as a drop of them would be (a file manager's "open with").
#include <QApplication>

#include "gui/qt/qt_translation.h"
#include "gui/qt/window_arguments.h"
#include "gui/qt/window_main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  InstallQtTranslation(app);
  TolvexMainWindow window;
  std::vector<std::u16string> paths = PathsOfArguments(argc, argv);
  if (!paths.empty()) window.Model().AddDroppedPaths(std::move(paths));
  window.show();
  return app.exec();
}
