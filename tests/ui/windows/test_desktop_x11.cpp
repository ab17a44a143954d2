// What the windows hand to a real X server, read back with xprop and xwininfo
// as a window manager reads it: window type, modal state, titles and place.
// tests/run_on_xvfb.sh runs this on a 1366 x 768 Xvfb screen without a window
// manager, so a window's frame is the window itself.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "id_text.h"
#include "main_window/u_menu.h"
#include "temporary_working_directory.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "windows/u_hilfe.h"
#include "windows/u_ueber.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using test_support::SampleIni;
using test_support::TemporaryWorkingDirectory;

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A window property as xprop prints it, without the quotes of a text value;
// "not found" when the window does not have it.
QString Property(const QWidget& window, const char* name) {
    const QString line =
        Run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(name)})
            .trimmed();
    const qsizetype equals = line.indexOf(QLatin1String(" ="));
    if (equals < 0) return QStringLiteral("not found");
    QString value = line.mid(equals + 2).trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

// The window's place and size on the screen, as xwininfo reports them.
QRect OnScreen(const QWidget& window) {
    const QString info =
        Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    const auto number = [&info](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) +
                                         QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

// Shows `form` modally and runs `look` once the X server shows it active.
void WhileShown(TForm& form, const std::function<void()>& look) {
    QTimer::singleShot(0, &form, [&form, look] {
        // No window manager hands out the activation; the window asks for it.
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        look();
        form.Close();
    });
    form.ShowModal();
}

class OnX11 : public testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the X11 platform: run it through tests/run_on_xvfb.sh";
        }
        IniLesen();
        ASSERT_FALSE(Settings.IniMissing);
    }

    TemporaryWorkingDirectory cwd_{SampleIni("/", "*.*", "3000", "ENG")};
};

// The main window was a dialog (window type DIALOG, close button only) and sat
// at left 950, most of it past the right edge of a 1366-pixel screen.
TEST_F(OnX11, MainWindowIsANormalModalWindowWhollyOnTheScreen) {
    ASSERT_EQ(toolkit::AvailableGeometry(), QRect(0, 0, 1366, 768));
    auto form = CreateForm<TF_Menu>();
    QString type;
    QString state;
    QString title;
    QRect place;
    WhileShown(*form, [&] {
        type = Property(*form, "_NET_WM_WINDOW_TYPE");
        state = Property(*form, "_NET_WM_STATE");
        title = Property(*form, "_NET_WM_NAME");
        place = OnScreen(*form);
    });
    EXPECT_EQ(type, "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_MODAL"))) << state.toStdString();
    EXPECT_EQ(title, "Kelmora");
    // The frame ends at the screen's right edge: 1366 - 950.
    EXPECT_EQ(place.left(), 416);
    EXPECT_EQ(place.width(), 950);
    EXPECT_EQ(place.top(), 134);  // (768 - 500) / 2
}

// At twice the scale (ctest runs this once more with QT_SCALE_FACTOR=2) a
// 1366 x 768 screen is lower than the window, which was placed with its top,
// menu bar and Start row above the screen.
TEST_F(OnX11, MainWindowTopAndLeftAreOnTheScreenAtAnyScale) {
    auto form = CreateForm<TF_Menu>();
    QRect place;
    WhileShown(*form, [&] { place = OnScreen(*form); });
    EXPECT_GE(place.top(), 0);
    EXPECT_GE(place.left(), 0);
}

// Qt appended the application display name (" — Kelmora") to every title and
// gave an untitled window the application's name; each window's title must be
// exactly its text, an empty text an empty title.
TEST_F(OnX11, TitlesAreExactlyTheWindowsTexts) {
    struct Seen {
        QString type;
        QString title;  // _NET_WM_NAME, the title window managers and task bars show
    };
    // WM_NAME, the older title, is left out: Qt writes it through Xlib, whose
    // requests may still wait in its buffer when xprop looks.
    const auto look = [](TForm& form, Seen& seen) {
        WhileShown(form, [&form, &seen] {
            seen.type = Property(form, "_NET_WM_WINDOW_TYPE");
            seen.title = Property(form, "_NET_WM_NAME");
        });
    };

    Seen help;
    look(*CreateForm<TF_Hilfe>(), help);
    EXPECT_EQ(help.title, "Help");
    EXPECT_TRUE(help.type.startsWith(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY")))
        << help.type.toStdString();

    Seen about;
    look(*CreateForm<TF_Ueber>(), about);
    EXPECT_EQ(about.title, "About");

    Settings.IDText[IdText::HelpTitle].clear();
    Settings.IDText[IdText::About].clear();
    Seen untitledHelp;
    look(*CreateForm<TF_Hilfe>(), untitledHelp);
    Seen untitledAbout;
    look(*CreateForm<TF_Ueber>(), untitledAbout);
    EXPECT_EQ(untitledHelp.title, QString());
    EXPECT_EQ(untitledAbout.title, QString());
}

TEST_F(OnX11, MessageBoxesCarryTheApplicationTitle) {
    QString netTitle;
    const auto previous =
        toolkit::SetDialogHook([&netTitle](QMessageBox& box, toolkit::DialogKind) {
            QTimer::singleShot(0, &box, [&box, &netTitle] {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
                netTitle = Property(box, "_NET_WM_NAME");
                box.button(QMessageBox::Ok)->click();
            });
        });
    toolkit::MessageBox(QStringLiteral("The file: kelmora.ini is missing!"));
    toolkit::SetDialogHook(previous);
    EXPECT_EQ(netTitle, "Kelmora");
}

}  // namespace
