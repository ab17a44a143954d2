// Texts from outside (the settings file, file names) shown in every window.
// Labels and panels used to take them as rich text: `<b>x</b>` was drawn bold,
// and `<img src="FIFO">` made Qt open that FIFO to size the label, so the start
// hung for ever in open(). The whole window set is built in a forked child
// under an alarm, so a hang fails the test instead of stalling the suite.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <iostream>
#include <memory>

#include "child_process.h"
#include "main_window/u_menu.h"
#include "message_box_catcher.h"
#include "results_list/result_list_box.h"
#include "temporary_working_directory.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "u_start.h"
#include "windows/u_hilfe.h"
#include "windows/u_ueber.h"

namespace {

// Markup naming a FIFO in the working directory, and the mark Qt would take
// for a window title's modified mark.
const QString kHostile = QStringLiteral(R"(<img src="FIFO"><b>x</b>[*])");
// A file name holds no "/", and neither does a mask that can match one.
const QString kHostileName = QStringLiteral(R"(<img src="FIFO"><b>x)");

QByteArray HostileIni(const QByteArray& startDirectory) {
    const QByteArray text = kHostile.toUtf8();
    QByteArray ini = "[Init]\r\nTitel=" + text + "\r\nSC=0\r\n[Verz]\r\nAktDir=" + startDirectory +
                     "\r\nAktMaske=" + kHostileName.toUtf8() + '*' +
                     "\r\n[Language]\r\nLanguage=DEU\r\n[DEU]\r\n";
    for (int n = 1; n <= 20; ++n) ini += "ID" + QByteArray::number(n) + '=' + text + "\r\n";
    return ini;
}

// Collects what a window shows wrongly; the child's exit code says whether
// anything did.
class Findings {
  public:
    void Check(bool holds, const QString& what) {
        if (holds) return;
        std::cerr << "shown wrongly: " << what.toStdString() << '\n';
        ++count_;
    }
    int Count() const { return count_; }

    // Every label is drawn (a label that loaded an image would block here)
    // and shows the settings text as plain text.
    void CheckLabels(QWidget& window) {
        window.grab();
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->text().contains(kHostile)) continue;
            Check(label->textFormat() == Qt::PlainText,
                  label->objectName() + QStringLiteral(" takes markup"));
        }
    }

    void CheckTitle(QWidget& window) {
        Check(window.windowHandle() && window.windowHandle()->title() == kHostile,
              window.objectName() + QStringLiteral(" title ") +
                  (window.windowHandle() ? window.windowHandle()->title() : QString()));
    }

  private:
    int count_ = 0;
};

int ShowEveryWindow() {
    Findings findings;
    IniLesen();
    if (Settings.IniMissing) return test_support::kChildSetupFailed;

    auto splash = CreateForm<TF_Start>();
    splash->show();
    splash->Timer1->stop();  // it would open the main window modally
    QApplication::processEvents();
    findings.CheckLabels(*splash);
    findings.Check(splash->Lbl_Titel->text() == kHostile, QStringLiteral("splash title"));
    splash->hide();

    auto menu = CreateForm<TF_Menu>();
    menu->show();
    QApplication::processEvents();
    findings.CheckLabels(*menu);
    findings.Check(menu->Lbl_Maske->text() == kHostile, QStringLiteral("mask label"));
    findings.Check(menu->Pan_ZeitText->text() == kHostile, QStringLiteral("time legend"));
    findings.Check(menu->ChkB_Rekursiv->text() == kHostile, QStringLiteral("check box"));
    findings.Check(menu->Btn_ListeDel->text() == kHostile, QStringLiteral("clear button"));
    for (QMenu* item : {menu->Men_Datei, menu->Men_Ansicht, menu->Men_HilfeUeber}) {
        findings.Check(item->title() == kHostile, QStringLiteral("menu ") + item->objectName());
    }
    for (QAction* item :
         {menu->Men_Ende, menu->Men_Sort, menu->Men_DateiInfo, menu->Men_Hilfe, menu->Men_Ueber}) {
        findings.Check(item->text() == kHostile, QStringLiteral("item ") + item->objectName());
    }

    // A search for the file named with markup: the list, the status panel with
    // the word for "files", the pane with the file's name.
    menu->Btn_Start->click();
    findings.Check(menu->LB_Ergebnisse->Count() == 2, QStringLiteral("search results"));
    menu->LB_Ergebnisse->SetItemIndex(0);
    QApplication::processEvents();
    findings.CheckLabels(*menu);
    findings.Check(
        menu->Pan_ZahlSize->text() == QStringLiteral("1 ") + kHostile + QStringLiteral(" 0 B"),
        QStringLiteral("status panel ") + menu->Pan_ZahlSize->text());
    findings.Check(menu->Mem_Vorschau->toPlainText().startsWith(kHostileName + u'\n'),
                   QStringLiteral("pane heading"));
    findings.Check(menu->Mem_Vorschau->document()->toHtml().count(QStringLiteral("<img")) == 0,
                   QStringLiteral("pane took markup"));

    auto help = CreateForm<TF_Hilfe>();
    help->setObjectName(QStringLiteral("F_Hilfe"));
    help->show();
    QApplication::processEvents();
    findings.CheckLabels(*help);
    findings.CheckTitle(*help);
    findings.Check(help->Btn_Zurueck->text() == kHostile, QStringLiteral("help Back button"));

    auto about = CreateForm<TF_Ueber>();
    about->setObjectName(QStringLiteral("F_Ueber"));
    about->show();
    QApplication::processEvents();
    findings.CheckLabels(*about);
    findings.CheckTitle(*about);
    findings.Check(about->Lbl_Titel->text() == kHostile, QStringLiteral("about title"));

    MessageBoxCatcher catcher;
    Meldung(false, kHostile, kHostile, QString());
    findings.Check(catcher.MessageTexts() == QStringList{kHostile + u'\n' + kHostile},
                   QStringLiteral("message box text"));
    findings.Check(catcher.Boxes().size() == 1 && !catcher.Boxes().front().rich,
                   QStringLiteral("message box takes markup"));
    return findings.Count() == 0 ? 0 : 1;
}

TEST(HostileSettingsTexts, EveryWindowShowsThemLiterallyWithoutOpeningTheFifo) {
    const int code = test_support::RunInChild([] {
        ::alarm(30);
        test_support::TemporaryWorkingDirectory cwd;
        const QByteArray dir = QFile::encodeName(cwd.Path());
        if (!cwd.Write(QStringLiteral("kelmora.ini"), HostileIni(dir)) ||
            !cwd.Write(kHostileName, "") || ::mkfifo(dir + "/FIFO", 0600) != 0) {
            return test_support::kChildSetupFailed;
        }
        return ShowEveryWindow();
    });
    EXPECT_EQ(code, 0) << "-1: hung (killed by the alarm) or crashed; 1: see the messages above";
}

}  // namespace
