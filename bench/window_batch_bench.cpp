// One batch through the real Qt window, timed from inside, for bench/window.sh:
//   window_batch_bench [--merge NAME] PATH...
// The window is the program's own TolvexMainWindow, built and shown as
// tolvex-pdf-tools builds it, with nothing put in its place. The paths are
// listed as the program lists its arguments (as a drop of them), "合并PDF" is
// ticked and the name typed in with --merge, and the convert button is
// clicked. The batch's time runs from that click to the moment the window
// starts handling the job-done text, the last report the worker queues to it;
// Qt's start-up, building the window and filling the list are outside it.
// The result box is answered with OK as soon as it shows, and the program
// ends.
//
// Prints one line, "batch_s list_s reports", then the result box's caption
// and text: the batch's seconds, the seconds listing the paths took, and how
// many reports the worker's queue delivered to the window (status texts,
// progress, output place, job done: what the window's status coalescing
// keeps down). Exit status 0 once a result box showed, 1 otherwise, 64 on a
// usage error.
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/window_layout.h"
#include "base/text.h"
#include "gui/qt/window_arguments.h"
#include "gui/qt/window_main.h"

namespace {

using Clock = std::chrono::steady_clock;

// Watches the window's event queue: every queued report is a meta-call
// event on the window, and the result box is a new child of it. Watching the
// window and its new children only, not the whole application, keeps the
// watch off the events of the window's own controls.
class BatchWatch : public QObject {
 public:
  explicit BatchWatch(QWidget& window) : window_(window) { window_.installEventFilter(this); }

  int reports = 0;
  Clock::time_point lastReport{};  // when the window began handling the newest report
  bool boxShown = false;
  Clock::time_point doneAt{};
  QString caption, text;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_) {
      if (event->type() == QEvent::MetaCall) {
        ++reports;
        lastReport = Clock::now();
      } else if (event->type() == QEvent::ChildAdded) {
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
      }
      return false;
    }
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() == QEvent::Show && box && !boxShown) {
      // The job-done text is the report the window handled last: the box
      // is what it shows for it.
      boxShown = true;
      doneAt = lastReport;
      caption = box->windowTitle();
      text = box->text();
      QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
      // Out of the event loop without closing the window (a close asks first).
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return false;
  }

 private:
  QWidget& window_;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<char*> rest(argv, argv + argc);
  QString mergeName;
  bool merge = false;
  if (rest.size() >= 3 && std::string(rest[1]) == "--merge") {
    merge = true;
    mergeName = QString::fromUtf8(rest[2]);
    rest.erase(rest.begin() + 1, rest.begin() + 3);
  }
  if (rest.size() < 2) {
    std::fprintf(stderr, "usage: window_batch_bench [--merge NAME] PATH...\n");
    return 64;
  }

  TolvexMainWindow window;
  const Clock::time_point listStart = Clock::now();
  window.Model().AddDroppedPaths(PathsOfArguments(static_cast<int>(rest.size()), rest.data()));
  const Clock::time_point listEnd = Clock::now();
  window.show();
  if (merge) {
    qobject_cast<QCheckBox*>(window.Control(ControlId::Merge))->setChecked(true);
    qobject_cast<QLineEdit*>(window.Control(ControlId::MergeName))->setText(mergeName);
  }
  BatchWatch watch(window);
  Clock::time_point clicked{};
  // From inside the event loop, as a person's click comes: the window is
  // shown and painted by then.
  QTimer::singleShot(0, &window, [&] {
    clicked = Clock::now();
    qobject_cast<QPushButton*>(window.Control(ControlId::Convert))->click();
  });
  app.exec();
  if (!watch.boxShown) {
    std::fprintf(stderr, "window_batch_bench: the window ended without a result box\n");
    return 1;
  }
  std::printf("%.4f %.4f %d\n%s\n%s\n", Seconds(watch.doneAt - clicked), Seconds(listEnd - listStart),
              watch.reports, watch.caption.toUtf8().constData(), watch.text.toUtf8().constData());
  return 0;
}
