/*
 * Builds the window's widgets from the kControls table and carries traffic between them, the model
 * and the worker thread. Clicks become commands run on model_, and the model answers through the
 * shell methods here, which change the widgets. The worker's reports go through sink_, whose
 * callbacks post them to the window's thread, so the model and the widgets are touched there and
 * not on the worker. A batch begins with StartWorker and is joined by FinishWorker, or at the
 * latest by the destructor. The model also decides whether a close request goes through.
 */
#include "gui/qt/window_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include "app/conversion_job.h"
#include "app/conversion_worker.h"
#include "app/window_layout.h"
#include "gui/qt/file_row_delegate.h"
#include "gui/qt/list_row_height.h"
#include "gui/qt/window_file_list.h"

QString ToQString(std::u16string_view text) {
  // The explicit length means the view needs no terminator, and QString makes its own copy, so the
  // view may end right after the call.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) { return text.toStdU16String(); }

QColor ColourOf(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

QFont MakeWindowFont() {
  QFont font;
  QStringList families;
  for (const char16_t* face : kFontFaces) families << ToQString(face);
  // Qt takes the first family it finds, so the system's own must come last, as the fallback.
  families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  font.setFamilies(families);
  font.setPixelSize(kFontPixelHeight);
  font.setWeight(QFont::Normal);  // 400
  return font;
}

// seams_ is declared before model_ and so is initialised first, which lets model_ read
// seams_.shell here. The control pointers are still null at this point, so the model must not call
// the shell from its constructor.
TolvexMainWindow::TolvexMainWindow(QtWindowSeams seams)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint),
      seams_(std::move(seams)),
      model_(seams_.shell ? *seams_.shell : static_cast<WindowShell&>(*this)) {
  setWindowTitle(ToQString(kWindowTitle));
  // Set before CreateControls, because the children inherit this font and their text widths and
  // row heights are measured with it.
  setFont(MakeWindowFont());
  setAcceptDrops(true);
  // The worker's reports, queued to this window's thread. The window
  // outlives every batch: it closes only once the worker has stopped.
  sink_.status = [this](std::u16string text) {
    // The text travels inside the queued lambda, so the pointer handed to the model is valid for
    // the length of that call and no longer.
    QMetaObject::invokeMethod(this, [this, text = std::move(text)] { model_.OnStatusText(&text); },
                              Qt::QueuedConnection);
  };
  sink_.progress = [this](BatchProgress progress) {
    QMetaObject::invokeMethod(this, [this, progress] { model_.OnProgress(progress); }, Qt::QueuedConnection);
  };
  sink_.outputPlace = [this](OutputPlace place) {
    QMetaObject::invokeMethod(this, [this, place = std::move(place)] { model_.OnOutputPlace(place); },
                              Qt::QueuedConnection);
  };
  sink_.jobDone = [this](std::u16string text) {
    QMetaObject::invokeMethod(this, [this, text = std::move(text)] { model_.OnJobDone(&text); },
                              Qt::QueuedConnection);
  };
  // A batch of many small files would otherwise queue an event and a
  // repaint per file.
  sink_ = CoalescedSink(std::move(sink_), seams_.statusInterval);
  // Assigned after the wrapping, so a password request is queued directly and does not pass
  // through the coalescer. The queued lambda holds its own share of the exchange, which keeps it
  // alive until the model has been called.
  sink_.askPassword = AskThroughWindow([this](std::shared_ptr<PasswordExchange> exchange) {
    QMetaObject::invokeMethod(this, [this, exchange] { model_.OnPasswordRequest(exchange); }, Qt::QueuedConnection);
  });
  CreateControls();
  // Once the constructor is done: a test's shell reaches the window only then.
  QMetaObject::invokeMethod(this, [this] { model_.RestoreImageOptions(); }, Qt::QueuedConnection);
}

// Destroying a std::thread that is still joinable ends the program, and the worker's callbacks use
// this window, so the thread must be over before any member goes.
TolvexMainWindow::~TolvexMainWindow() {
  if (worker_.joinable()) worker_.join();
}

// One pass over kControls creates the widgets, files them in controls_ and keeps pointers to those
// used later. The steps after the loop rely on these pointers; SetUpSize comes last because it
// measures and places all the controls.
void TolvexMainWindow::CreateControls() {
  // The controls sit on a page inside a scroll area: on a screen too small
  // for the window's minimum the window may be smaller still, and every
  // control stays in reach by scrolling.
  scroller_ = new QScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  // LayOut sizes the page itself; a resizable page would be fitted to the viewport instead.
  scroller_->setWidgetResizable(false);
  scroller_->setFocusPolicy(Qt::NoFocus);
  content_ = new QWidget;
  scroller_->setWidget(content_);
  for (const ControlLayout& c : kControls) {
    QWidget* widget = nullptr;
    const QString text = ToQString(c.text);
    const ControlId id = c.id;
    switch (c.kind) {
      case ControlKind::PushButton: {
        auto* button = new QPushButton(text, content_);
        button->setAutoDefault(false);
        // An id without a command gets a button with no click handler.
        if (std::optional<Command> command = CommandOf(id))
          connect(button, &QPushButton::clicked, this, [this, command] { model_.Run(*command); });
        if (id == ControlId::Convert) convert_ = button;
        widget = button;
        break;
      }
      case ControlKind::CheckBox: {
        auto* box = new QCheckBox(text, content_);
        box->setChecked(false);
        if (id == ControlId::Merge) merge_ = box;
        if (id == ControlId::EncryptOutput) encrypt_ = box;
        widget = box;
        break;
      }
      case ControlKind::ListBox: {
        auto* list = new FileListWidget(this, content_);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Row numbers are exchanged with the model, so the view must keep the order it was given.
        list->setSortingEnabled(false);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Rows elide their folder to the width instead of scrolling sideways.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The list does not take ownership of a delegate; making it the parent does.
        list->setItemDelegate(new FileRowDelegate(list));
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setAutoFillBackground(true);
        list_ = list;
        widget = list;
        break;
      }
      case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, content_);
        if (id == ControlId::MergeName) mergeName_ = edit;
        widget = edit;
        break;
      }
      case ControlKind::Static: {
        auto* label = new QLabel(text, content_);
        // The name box's label shows its access key; the status lines show
        // any text as it is.
        label->setTextFormat(id == ControlId::MergeNameLabel ? Qt::AutoText : Qt::PlainText);
        if (id == ControlId::Status) status_ = label;
        if (id == ControlId::SupportNote) supportNote_ = label;
        widget = label;
        break;
      }
      case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(content_);
        bar->setTextVisible(false);  // the status line says which file
        if (id == ControlId::Progress) progress_ = bar;
        widget = bar;
        break;
      }
    }
    // A child hidden explicitly stays hidden when its parent is shown.
    if (c.styles & kStyleStartsHidden) widget->hide();
    // Tab visits the tab stops in creation order (Qt's default focus chain).
    widget->setFocusPolicy((c.styles & kStyleTabStop) ? Qt::StrongFocus : Qt::NoFocus);
    controls_[id] = widget;
  }
  // Done after the loop so that the label and the name box may stand in either order in the table.
  // The table must hold a Static entry for this id, since the result is used unchecked.
  qobject_cast<QLabel*>(Control(ControlId::MergeNameLabel))->setBuddy(mergeName_);
  // Kept before SetUpSize, whose layout may replace the labels' texts with shortened ones.
  statusText_ = status_->text();
  supportNoteText_ = supportNote_->text();
  RepaintList();
  CreateShortcuts();
  SetUpSize();
}

QWidget* TolvexMainWindow::Control(ControlId id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// Rebuilds the whole list. Clearing it also drops the selection, so a caller that wants it kept
// must set it again with SetRowSelected.
void TolvexMainWindow::SetListRows(const std::vector<std::u16string>& rows) {
  list_->clear();
  const int rowHeight = ListRowHeight(*list_);
  for (const std::u16string& row : rows) {
    auto* item = new QListWidgetItem(ToQString(row), list_);
    item->setToolTip(item->text());
    item->setSizeHint(QSize(0, rowHeight));
  }
}

int TolvexMainWindow::ListRowCount() const { return list_->count(); }

// Walking by index gives the rows in ascending order whatever order they were clicked in: row 4
// and then row 1 gives {1, 4}.
std::vector<int> TolvexMainWindow::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TolvexMainWindow::SetRowSelected(int row, bool selected) {
  // item() is null for a row out of range, which makes such a call do nothing.
  if (QListWidgetItem* item = list_->item(row)) item->setSelected(selected);
}

void TolvexMainWindow::RepaintList() {
  QPalette palette = list_->palette();
  palette.setColor(QPalette::Base, ColourOf(model_.ListBackgroundColour()));
  list_->setPalette(palette);
  // The rows are painted on the viewport, so the update has to be asked of it and not of the list.
  list_->viewport()->update();
}

void TolvexMainWindow::SetStatusText(std::u16string_view text) {
  // The whole text is kept so that LayOut can cut it afresh when the width changes.
  statusText_ = ToQString(text);
  ShowElided(status_, statusText_);
}
void TolvexMainWindow::SetSupportNoteText(std::u16string_view text) {
  supportNoteText_ = ToQString(text);
  ShowElided(supportNote_, supportNoteText_);
}

void TolvexMainWindow::EnableConvertButton(bool enabled) { convert_->setEnabled(enabled); }

void TolvexMainWindow::SetConvertButtonText(std::u16string_view text) { convert_->setText(ToQString(text)); }

void TolvexMainWindow::ShowProgress(const BatchProgress& progress) {
  if (progress.merging) {
    progress_->setRange(0, 0);  // Qt's busy bar
  } else {
    // The range goes first because setValue ignores a value outside the current one: with the 0 to
    // 100 left by HideProgress, 150 of 200 would be dropped. A total of 0 shows the busy bar too.
    progress_->setRange(0, progress.total);
    progress_->setValue(progress.done);
  }
  progress_->show();
}

void TolvexMainWindow::HideProgress() {
  progress_->hide();
  // Takes the bar out of the busy state a merge may have left, so that the next batch starts from
  // an empty bar.
  progress_->setRange(0, 100);
  progress_->reset();
}

// Goes through closeEvent, so the model is asked and can still refuse.
void TolvexMainWindow::CloseWindow() { close(); }

bool TolvexMainWindow::IsMergeChecked() const { return merge_->isChecked(); }

bool TolvexMainWindow::IsEncryptOutputChecked() const { return encrypt_->isChecked(); }

std::u16string TolvexMainWindow::MergeNameText() const { return FromQString(mergeName_->text()); }

// The thread ends up in worker_, so an earlier batch must have been joined by FinishWorker before
// another starts.
bool TolvexMainWindow::StartWorker(std::unique_ptr<ConversionJob> job) {
  return LaunchConversionWorker(std::move(job), sink_, worker_);
}

void TolvexMainWindow::FinishWorker() {
  // The worker's job-done report is its last act, so this wait is short.
  if (worker_.joinable()) worker_.join();
}

void TolvexMainWindow::closeEvent(QCloseEvent* event) {
  if (model_.HandleCloseRequest()) {
    // Saved while the window is still open, as SavePlacement reads its current state and geometry.
    SavePlacement();
    event->accept();
  } else {
    event->ignore();
  }
}
