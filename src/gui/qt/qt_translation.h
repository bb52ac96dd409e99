// Qt's own texts (the file dialog's labels, the standard buttons of message
// boxes) in Chinese, like every text of ours.
#pragma once

class QCoreApplication;

// Loads the system's Qt base translation for the user's locale when that is a
// Chinese one (zh_TW gets Qt's Traditional Chinese), and for zh_CN otherwise,
// and installs it in `app`; the translator lives as long as `app`. False when
// no such translation is installed (the package qt6-translations-l10n ships
// them), in which case Qt's texts stay English.
bool InstallQtTranslation(QCoreApplication& app);
