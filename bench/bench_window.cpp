/*
 * Drives the program's main window and times its searches. ShownMainWindow loads the sample
 * settings, creates the window and returns once its results list is painted; WindowSearch then
 * clears the list, waits for that paint and calls SucheStarten. A slot on the list model stamps
 * the clocks at row insertions, and Run reads the last stamp after the search returns.
 */
#include "bench_window.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <stdexcept>

#include "result_list_model.h"
#include "results_list/result_list_box.h"
#include "toolkit.h"
#include "u_global.h"

namespace bench {
namespace {

// Notes when the object it watches gets a paint event.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QObject* watched) : watched_(watched) {
        watched_->installEventFilter(this);
    }
    ~PaintWatch() override { watched_->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    bool painted = false;

  protected:
    // Returning false passes the event on, so the watched object still paints itself.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_ && event->type() == QEvent::Paint) painted = true;
        return false;
    }

  private:
    QObject* watched_;
};

QByteArray SampleSettings() {
    QFile file(QStringLiteral(KELMORA_SAMPLE_INI));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " KELMORA_SAMPLE_INI);
    return file.readAll();
}

}  // namespace

void UseOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

ShownMainWindow::ShownMainWindow() : session_(SampleSettings()) {
    if (!session_.ReadSettings()) throw std::runtime_error("the sample settings file did not load");
    // Its first paint is the one waited for.
    session_.CreateWindow();
    WaitForListPaint();
}

void ShownMainWindow::WaitForListPaint() {
    // Paints before this point do not count, so the caller needs a repaint still to come.
    const PaintWatch watch(Form().LB_Ergebnisse->viewport());
    // A paint that never comes must not hang the benchmark.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&] { timedOut = true; });
    deadline.start(30000);
    while (!watch.painted) {
        if (timedOut) throw std::runtime_error("the results list was not painted within 30 s");
        // Sleeps until an event arrives. The timer's timeout is one too, so it also wakes this
        // call when nothing else happens.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

// The connection lasts as long as the form and its slot uses this object, which must therefore
// outlive the last row insertion.
WindowSearch::WindowSearch(ShownMainWindow& window) : window_(window), form_(window.Form()) {
    QObject::connect(&form_.LB_Ergebnisse->Model(), &QAbstractItemModel::rowsInserted, &form_,
                     [this] {
                         // Every insertion overwrites the stamps, so after a search they hold the
                         // last one.
                         lastInsertion_ = Clock::now();
                         lastInsertionCpu_ = ProcessCpuMilliseconds();
                         lastInsertionThreadCpu_ = ThreadCpuMilliseconds();
                     });
}

void WindowSearch::Run(const std::string& dir, const QString& mask, Rounds& search,
                       Rounds& withTone) {
    form_.Btn_ListeDelClick();
    // The cleared list is painted before the click on Start, as for a user.
    window_.WaitForListPaint();
    Settings.AktDir = QString::fromStdString(dir);
    Settings.AktMaske = mask;
    // The wall clock is read last here and first after the search, which keeps the other clock
    // reads out of the wall time.
    const double threadCpuStart = ThreadCpuMilliseconds();
    const double cpuStart = ProcessCpuMilliseconds();
    const auto start = Clock::now();
    form_.SucheStarten();
    const auto end = Clock::now();
    const double cpuEnd = ProcessCpuMilliseconds();
    // With the last insertion 400 ms after the start and the return at 655 ms, search gets 400 and
    // withTone 655.
    search.Add(Milliseconds(lastInsertion_ - start), lastInsertionCpu_ - cpuStart);
    withTone.Add(Milliseconds(end - start), cpuEnd - cpuStart);
    lastThreadCpu_ = lastInsertionThreadCpu_ - threadCpuStart;
}

}  // namespace bench
