// A Qt generic plugin that the start test loads into the real kelmora program
// (QT_PLUGIN_PATH + QT_QPA_GENERIC_PLUGINS=kelmorawindowdriver), so the
// program runs unchanged while a stand-in user watches its windows:
//
//   splash <width>x<height> <title>   the splash window became visible
//   main <width>x<height>             the main window became visible
//   directory <text>                  then, with KELMORA_DRIVER_FIELDS set,
//   mask <text>                       what its directory and mask fields hold
//   message <text>                    a message box, dismissed with OK
//
// one line each on standard output. The main window is then closed the way
// KELMORA_DRIVER_CLOSE says: "menu" (Datei, Ende) or "frame" (close button);
// "stay" leaves it open (the test then ends the program itself).

#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void Report(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The client area: a window's menu bar sits above it.
QString Size(const QWidget* window) {
    const auto* menuBar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    const int height = window->height() - (menuBar ? menuBar->height() : 0);
    return QStringLiteral("%1x%2").arg(window->width()).arg(height);
}

class WindowDriver : public QObject {
  public:
    WindowDriver() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &WindowDriver::Look);
        timer_.start();
    }

  private:
    void Look() {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (!window->isVisible() || seen_.contains(window)) continue;
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                seen_.insert(window);
                Report(QStringLiteral("message ") +
                       box->text().replace(QLatin1Char('\n'), QLatin1String("\\n")));
                QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
            } else if (window->objectName() == QLatin1String("F_Start")) {
                seen_.insert(window);
                Report(QStringLiteral("splash %1 %2").arg(Size(window), window->windowTitle()));
            } else if (window->objectName() == QLatin1String("F_Menu")) {
                seen_.insert(window);
                Report(QStringLiteral("main %1").arg(Size(window)));
                if (qEnvironmentVariableIsSet("KELMORA_DRIVER_FIELDS")) ReportFields(window);
                QTimer::singleShot(0, window, [window] { Close(window); });
            }
        }
    }

    static void ReportFields(const QWidget* window) {
        const auto* dirEdit = window->findChild<QWidget*>(QStringLiteral("DirEdit"));
        const auto* directory = dirEdit ? dirEdit->findChild<QLineEdit*>() : nullptr;
        const auto* mask = window->findChild<QLineEdit*>(QStringLiteral("Edt_Maske"));
        Report(QStringLiteral("directory ") + (directory ? directory->text() : QString()));
        Report(QStringLiteral("mask ") + (mask ? mask->text() : QString()));
    }

    static void Close(QWidget* window) {
        const QString closeBy = qEnvironmentVariable("KELMORA_DRIVER_CLOSE");
        if (closeBy == QLatin1String("stay")) return;
        if (closeBy == QLatin1String("frame")) {
            window->close();
        } else if (auto* exitItem = window->findChild<QAction*>(QStringLiteral("Men_Ende"))) {
            exitItem->trigger();
        }
    }

    QTimer timer_;
    QSet<QWidget*> seen_;
};

}  // namespace

class WindowDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_driver.json")
  public:
    QObject* create(const QString&, const QString&) override { return new WindowDriver; }
};

#include "window_driver_plugin.moc"
