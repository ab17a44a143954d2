// A Qt generic plugin for the start-up benchmark. Loaded into an unchanged
// program (QT_PLUGIN_PATH + QT_QPA_GENERIC_PLUGINS=kelmorasplashprobe), it
// waits for the first paint of the program's first window, prints
//
//   painted <CLOCK_MONOTONIC nanoseconds>
//
// on standard output and ends the process at once: the benchmark only wants
// to know when the window was shown.

#include <unistd.h>

#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        const auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr || !widget->isWindow()) return false;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL +
                                          static_cast<long long>(now.tv_nsec));
        std::fflush(stdout);
        ::_exit(0);
    }
};

}  // namespace

class SplashProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "splash_probe.json")
  public:
    QObject* create(const QString&, const QString&) override {
        auto* probe = new FirstPaint;
        QGuiApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "splash_probe_plugin.moc"
