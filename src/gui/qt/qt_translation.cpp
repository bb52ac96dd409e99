#include "gui/qt/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslation(QCoreApplication& app) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&app);
  // Every text of the program is Simplified Chinese, so a locale that is not
  // Chinese (C.UTF-8, en_US) still gets Chinese dialogs rather than English.
  const QLocale system;
  const bool loaded = (system.language() == QLocale::Chinese &&
                       translator->load(system, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) ||
                      translator->load(QStringLiteral("qtbase_zh_CN"), folder);
  if (!loaded || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}
