// The image options dialog of the Qt window and the settings that keep its
// choices.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSettings>

#include <memory>

#include "app/sheet_settings.h"
#include "app/window_layout.h"
#include "gui/qt/window_main.h"

namespace {

// Each combo box holds its choices in the order of the enumeration; the
// margins in the order of kPageMarginsMm.
template <typename E>
QComboBox* AddChoices(QDialog& dialog, QFormLayout& form, const char* name, const char16_t* label,
                      std::initializer_list<E> values, E selected) {
  // The dialog owns the box, and the object name is how ChoiceOf finds it again.
  auto* box = new QComboBox(&dialog);
  box->setObjectName(QString::fromLatin1(name));
  // The enumeration value is stored as the item's data, so reading a choice back does not depend
  // on its position in the box.
  for (E v : values) box->addItem(ToQString(ChoiceLabel(v)), static_cast<int>(v));
  // findData gives -1 for a value not among the choices; the box then shows none, and ChoiceOf
  // returns its fallback.
  box->setCurrentIndex(box->findData(static_cast<int>(selected)));
  form.addRow(ToQString(label), box);
  return box;
}

// Falls back when no box has this name or nothing is chosen in it. E may also be plain int, as for
// the margin, where the data is the number itself.
template <typename E>
E ChoiceOf(const QDialog& dialog, const char* name, E fallback) {
  const auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  return box && box->currentIndex() >= 0 ? static_cast<E>(box->currentData().toInt()) : fallback;
}

// Each call opens a fresh object, which the callers drop at the end of their statement. A file
// name selects that INI file; without one the user's native store is used.
std::unique_ptr<QSettings> OpenSettings(const QString& file) {
  if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tolvex"),
                                     QStringLiteral("PDF Tools"));
}

}  // namespace

// Fills the dialog but does not run it. The object names set here must match those in
// ImageOptionsOf and SheetOptionsOf: a mismatch raises no error and the reader just returns the
// default.
void ConfigureImageOptionsDialog(QDialog& dialog, const ImageOptions& options, const SheetOptions& sheets) {
  dialog.setWindowTitle(ToQString(kImageOptionsTitle));
  auto* form = new QFormLayout(&dialog);
  AddChoices(dialog, *form, "pageSize", kImageOptionsPageSizeLabel,
             {PageSizeChoice::Original, PageSizeChoice::A4, PageSizeChoice::A3, PageSizeChoice::Letter},
             options.pageSize);
  AddChoices(dialog, *form, "orientation", kImageOptionsOrientationLabel,
             {PageOrientation::Auto, PageOrientation::Portrait, PageOrientation::Landscape}, options.orientation);
  AddChoices(dialog, *form, "fit", kImageOptionsFitLabel, {PageFit::Contain, PageFit::Cover}, options.fit);
  auto* margin = new QComboBox(&dialog);
  margin->setObjectName(QStringLiteral("margin"));
  // The millimetres serve as both label and data: 5 would read "5 mm" and come back as 5. A margin
  // missing from the list leaves the box without a choice, so the default margin is read back, not
  // the one passed in.
  for (int mm : kPageMarginsMm) margin->addItem(QStringLiteral("%1 mm").arg(mm), mm);
  margin->setCurrentIndex(margin->findData(options.marginMm));
  form->addRow(ToQString(kImageOptionsMarginLabel), margin);
  AddChoices(dialog, *form, "size", kImageOptionsSizeLabel,
             {ImageSizeChoice::Original, ImageSizeChoice::Standard, ImageSizeChoice::Small}, options.size);
  auto* layout = new QComboBox(&dialog);
  layout->setObjectName(QStringLiteral("sheetLayout"));
  for (SheetLayout v : kSheetLayouts) layout->addItem(ToQString(SheetLayoutLabel(v)), static_cast<int>(v));
  layout->setCurrentIndex(layout->findData(static_cast<int>(sheets.layout)));
  form->addRow(ToQString(kSheetLayoutLabel), layout);
  auto* cutLines = new QCheckBox(ToQString(kCutLinesLabel), &dialog);
  cutLines->setObjectName(QStringLiteral("cutLines"));
  cutLines->setChecked(sheets.cutLines);
  // The check box carries its own text, so the label column stays empty and the box lines up with
  // the fields above.
  form->addRow(QString(), cutLines);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(ToQString(kTextOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(ToQString(kTextCancel));
  // These set the dialog's result code, which ChooseImageOptions compares with Accepted.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
}

// The fallbacks are the defaults of a fresh ImageOptions, not the values the dialog was opened
// with.
ImageOptions ImageOptionsOf(const QDialog& dialog) {
  const ImageOptions defaults;
  ImageOptions o;
  o.pageSize = ChoiceOf(dialog, "pageSize", defaults.pageSize);
  o.orientation = ChoiceOf(dialog, "orientation", defaults.orientation);
  o.fit = ChoiceOf(dialog, "fit", defaults.fit);
  o.marginMm = ChoiceOf(dialog, "margin", defaults.marginMm);
  o.size = ChoiceOf(dialog, "size", defaults.size);
  return o;
}

SheetOptions SheetOptionsOf(const QDialog& dialog) {
  SheetOptions o;
  // o is still untouched here, so its own layout serves as the default.
  o.layout = ChoiceOf(dialog, "sheetLayout", o.layout);
  if (const auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("cutLines"))) o.cutLines = box->isChecked();
  return o;
}

// Both arguments are input and output: they preset the dialog and are overwritten only once it is
// accepted, so cancelling leaves them as they were.
bool TolvexMainWindow::ChooseImageOptions(ImageOptions& options, SheetOptions& sheets) {
  QDialog dialog(this);
  ConfigureImageOptionsDialog(dialog, options, sheets);
  const int result = seams_.runOptionsDialog ? seams_.runOptionsDialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return false;
  options = ImageOptionsOf(dialog);
  sheets = SheetOptionsOf(dialog);
  return true;
}

// A name never stored gives an invalid value, which fails the type check and returns an empty
// text; the caller cannot tell that from a stored empty text.
std::u16string TolvexMainWindow::ReadSetting(std::u16string_view name) {
  const QVariant value = OpenSettings(seams_.settingsFile)->value(ToQString(name));
  // Only a text is a setting of ours; a number or a list stored there is another's.
  return value.typeId() == QMetaType::QString ? FromQString(value.toString()) : std::u16string();
}

void TolvexMainWindow::WriteSetting(std::u16string_view name, std::u16string_view value) {
  // The temporary QSettings is destroyed at the end of this statement, which writes the change
  // out, so a later ReadSetting finds it.
  OpenSettings(seams_.settingsFile)->setValue(ToQString(name), ToQString(value));
}
