// The program among the desktop's own conventions, as far as they show without
// a window manager: what kind of window each one asks the desktop for, the
// desktop entry the windows belong to, and Qt's own texts in the language of
// the settings. tests/ui/windows/test_desktop_x11.cpp reads the same on a real X server.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include "desktop/desktop_opener.h"
#include "main_window/u_menu.h"
#include "program_setup.h"
#include "temporary_working_directory.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "widgets/directory_edit.h"
#include "windows/u_hilfe.h"
#include "windows/u_ueber.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using test_support::SampleIni;
using test_support::TemporaryWorkingDirectory;

constexpr Qt::WindowFlags kTitleBarButtons =
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

bool FixedSize(const QWidget& window) { return window.minimumSize() == window.maximumSize(); }

// The main window was a dialog, which desktops give a close button only; it
// must be a normal, sizable window with minimise, maximise and close, while
// the help and about windows stay fixed-size tool windows.
TEST(WindowKinds, MainWindowIsNormalHelpAndAboutAreToolWindows) {
    TemporaryWorkingDirectory cwd{SampleIni()};
    IniLesen();
    auto main = CreateForm<TF_Menu>();
    EXPECT_EQ(main->windowType(), Qt::Window);
    EXPECT_EQ(main->windowFlags() & kTitleBarButtons, kTitleBarButtons);
    EXPECT_FALSE(FixedSize(*main));

    auto help = CreateForm<TF_Hilfe>();
    auto about = CreateForm<TF_Ueber>();
    for (const TForm* tool : {static_cast<TForm*>(help.get()), static_cast<TForm*>(about.get())}) {
        EXPECT_EQ(tool->windowType(), Qt::Tool) << tool->objectName().toStdString();
        EXPECT_EQ(tool->windowFlags() & kTitleBarButtons, Qt::WindowCloseButtonHint);
        EXPECT_TRUE(FixedSize(*tool));
    }

    // Still modal: the opener takes no input while it runs.
    Qt::WindowModality modality = Qt::NonModal;
    QTimer::singleShot(0, main.get(), [&main, &modality] {
        modality = main->windowModality();
        main->Close();
    });
    main->ShowModal();
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

// Under Wayland and in task managers a window is matched to its desktop entry
// (name, icon) by the desktop file name, which was not set. The entry the
// package installs must carry that id.
TEST(ProgramSetup, WindowsBelongToTheInstalledDesktopEntry) {
    SetUpProgram();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QLatin1String(kDesktopEntryId));
    // The name by which a folder default is recognised as Kelmora itself.
    EXPECT_EQ(QLatin1String(desktop_opener::kDesktopId), QLatin1String(kDesktopEntryId));
    EXPECT_TRUE(QFile::exists(QStringLiteral(KELMORA_SOURCE_DIR "/packaging/") +
                              QLatin1String(kDesktopEntryId) + QStringLiteral(".desktop")));
    // An entry listing inode/directory became the program for every folder
    // on a desktop that names no default; the entry names no type at all.
    QFile entry(QStringLiteral(KELMORA_SOURCE_DIR "/packaging/") + QLatin1String(kDesktopEntryId) +
                QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_FALSE(entry.readAll().contains("\nMimeType="));
    EXPECT_EQ(toolkit::ApplicationTitle(), "Kelmora");
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    QApplication::setQuitOnLastWindowClosed(true);
}

struct ChooserTexts {
    QString title;
    QStringList buttons;
};

// Opens the directory chooser of the main window and reads it.
ChooserTexts OpenChooser(TF_Menu& form) {
    ChooserTexts texts;
    // The chooser may let events run before it opens (while it checks that
    // its start directory answers): looked for until it is there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&texts, &poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        texts.title = dialog->windowTitle();
        for (const QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
            texts.buttons << button->text().remove(QLatin1Char('&'));
        }
        texts.buttons.sort();
        static_cast<QDialog*>(dialog)->reject();  // QFileDialog hides its override
    });
    poll.start(10);
    form.DirEdit->RunDialog();
    return texts;
}

// With "DEU" chosen, the chooser's and message boxes' own buttons and labels
// stayed English: Qt's translations were never loaded. The chooser's title is
// the program's own text and stays as it is in every language.
TEST(QtLanguage, ChooserButtonsFollowTheLanguageTitleStays) {
    TemporaryWorkingDirectory cwd{SampleIni()};
    IniLesen();
    auto form = CreateForm<TF_Menu>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    UseQtTranslationOf(QStringLiteral("DEU"));
    const ChooserTexts german = OpenChooser(*form);
    EXPECT_EQ(german.title, "Verzeichnis wählen");
    EXPECT_TRUE(german.buttons.contains("Abbrechen")) << german.buttons.join(u',').toStdString();
    EXPECT_FALSE(german.buttons.contains("Cancel"));

    UseQtTranslationOf(QStringLiteral("ENG"));
    const ChooserTexts english = OpenChooser(*form);
    EXPECT_EQ(english.title, "Verzeichnis wählen");
    EXPECT_TRUE(english.buttons.contains("Cancel")) << english.buttons.join(u',').toStdString();
}

}  // namespace
