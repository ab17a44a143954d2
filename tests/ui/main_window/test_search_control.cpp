// The search as the user drives it: clicks on Start, Stop and Löschen, the two
// fields, and what the list, the status panels and the settings file show.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "read_gate.h"
#include "replace_counter.h"
#include "results_list/result_list_box.h"
#include "toolkit.h"
#include "u_global.h"
#include "zeit_text.h"

namespace {

using test_support::ReplaceCounter;

// Runs `action` from inside the search each time it lets events run, until
// `action` returns true. The walk lets events run once per directory entered,
// which is when a user's click reaches the window.
class DuringTheWalk {
  public:
    explicit DuringTheWalk(std::function<bool()> action) : action_(std::move(action)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (action_()) timer_.stop();
        });
        timer_.start();
    }

  private:
    std::function<bool()> action_;
    QTimer timer_;
};

class SearchControl : public test_support::MainWindowTest {
  protected:
    void SetUp() override {
        // root/a.txt 10, root/b.dat 20, root/sub/c.txt 1000, root/sub/deeper/d.TXT 2000
        ASSERT_TRUE(cwd_.Write(QStringLiteral("root/a.txt"), QByteArray(10, 'a')));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("root/b.dat"), QByteArray(20, 'b')));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("root/sub/c.txt"), QByteArray(1000, 'c')));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("root/sub/deeper/d.TXT"), QByteArray(2000, 'd')));
        // flat/d1 .. flat/d6, one file f.txt of 100 bytes each, nothing else.
        for (int i = 1; i <= 6; ++i) {
            ASSERT_TRUE(cwd_.Write(QStringLiteral("flat/d%1/f.txt").arg(i), QByteArray(100, 'f')));
        }
        OpenWindow();
    }

    QString Root() const { return cwd_.FilePath(QStringLiteral("root")); }
    QString Flat() const { return cwd_.FilePath(QStringLiteral("flat")); }
};

TEST_F(SearchControl, SearchListsResultsSeparatorAndStatusAndStoresTheFields) {
    // A stop outside a search is undone by the next start.
    Click(form_->Btn_Stop);
    Enter(Root(), QStringLiteral(" *.txt\t"));
    EXPECT_EQ(Settings.AktMaske, "*.txt");
    EXPECT_EQ(Settings.AktDir, Root());

    Click(form_->Btn_Start);

    const QString r = Root() + QLatin1Char('/');
    EXPECT_EQ(Lines(), QStringList({r + "a.txt", r + "sub/c.txt", r + "sub/deeper/d.TXT", " "}));
    // 3010 bytes: 2.939... KB rounded to two decimals.
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "3 Dateien 2.94 KB");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+:\\d+:\\d$"))
                    .match(form_->Pan_Zeit->text())
                    .hasMatch())
        << form_->Pan_Zeit->text().toStdString();
    EXPECT_EQ(SearchState.DateiAnzahl, 3);
    EXPECT_EQ(SearchState.GesamtGroesse, 3010);
    EXPECT_FALSE(SearchState.ListeLoeschen);
    EXPECT_FALSE(SearchState.Abbruch);
    EXPECT_FALSE(form_->SearchRunning());

    const QByteArray ini = cwd_.Read(QStringLiteral("kelmora.ini"));
    EXPECT_TRUE(ini.contains("[Verz]\r\nAktDir=" + Root().toUtf8() + "\r\nAktMaske=*.txt\r\n"))
        << ini.toStdString();
}

TEST_F(SearchControl, WithoutSubdirectoriesOnlyTheStartDirectoryIsSearched) {
    Enter(Root(), QStringLiteral("*.txt"));
    Click(form_->ChkB_Rekursiv);
    EXPECT_FALSE(SearchState.Rekursiv);
    Click(form_->Btn_Start);
    EXPECT_EQ(Lines(), QStringList({Root() + "/a.txt", " "}));
}

TEST_F(SearchControl, SecondSearchFollowsTheFirstSeparator) {
    StartSearch(Root(), QStringLiteral("*.txt"));
    StartSearch(Root() + QLatin1Char('/'), QStringLiteral("*.DAT"));

    const QString r = Root() + QLatin1Char('/');
    EXPECT_EQ(Lines(), QStringList({r + "a.txt", r + "sub/c.txt", r + "sub/deeper/d.TXT", " ",
                                    r + "b.dat", " "}));
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "1 Dateien 20 B");
}

TEST_F(SearchControl, ClearEmptiesEverythingAndTheNextSearchStartsOnAnEmptyList) {
    StartSearch(Root(), QStringLiteral("*.txt"));
    form_->LB_Ergebnisse->SetItemIndex(1);
    form_->Mem_Vorschau->setPlainText(QStringLiteral("pane"));
    form_->Men_Sort->setChecked(true);
    form_->LB_Ergebnisse->SetSorted(true);

    Click(form_->Btn_ListeDel);
    EXPECT_EQ(form_->LB_Ergebnisse->Count(), 0);
    EXPECT_EQ(form_->LB_Ergebnisse->ItemIndex(), -1);
    EXPECT_TRUE(SearchState.ListeLoeschen);
    EXPECT_EQ(form_->Pan_Zeit->text(), "00:00:00");
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "");
    EXPECT_EQ(SearchState.DateiAnzahl, 0);
    EXPECT_EQ(SearchState.GesamtGroesse, 0);
    EXPECT_TRUE(form_->Mem_Vorschau->toPlainText().isEmpty());
    EXPECT_FALSE(form_->LB_Ergebnisse->Sorted());
    EXPECT_FALSE(form_->Men_Sort->isChecked());

    // A line that arrives between the clear and the next search goes too.
    form_->LB_Ergebnisse->Add(QStringLiteral("stray"));
    StartSearch(Root(), QStringLiteral("*.dat"));
    EXPECT_EQ(Lines(), QStringList({Root() + "/b.dat", " "}));
    EXPECT_FALSE(SearchState.ListeLoeschen);
}

TEST_F(SearchControl, EmptyMaskStoresTheFieldsAndSearchesNothing) {
    form_->LB_Ergebnisse->Add(QStringLiteral("earlier"));
    form_->Pan_ZahlSize->setText(QStringLiteral("old"));
    Enter(Root(), QStringLiteral("  "));
    EXPECT_EQ(Settings.AktMaske, "");

    Click(form_->Btn_Start);

    EXPECT_EQ(Lines(), QStringList({"earlier"}));
    EXPECT_EQ(form_->Pan_Zeit->text(), "00:00:00");
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "");
    const QByteArray ini = cwd_.Read(QStringLiteral("kelmora.ini"));
    EXPECT_TRUE(ini.contains("AktDir=" + Root().toUtf8() + "\r\nAktMaske=\r\n"))
        << ini.toStdString();
}

TEST_F(SearchControl, EmptyDirectorySearchesNothingButEndsLikeASearch) {
    StartSearch(QString(), QStringLiteral("*.txt"));
    EXPECT_EQ(Lines(), QStringList({" "}));
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "0 Dateien 0 B");
}

TEST_F(SearchControl, StopDuringTheWalkKeepsWhatWasFoundAndEndsNormally) {
    Enter(Flat(), QStringLiteral("*.txt"));
    // The third subdirectory is being entered when two lines exist.
    const DuringTheWalk stop([this] {
        if (form_->LB_Ergebnisse->Count() < 2) return false;
        Click(form_->Btn_Stop);
        return true;
    });
    Click(form_->Btn_Start);

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.last(), " ");
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "2 Dateien 200 B");
    EXPECT_FALSE(SearchState.Abbruch);
}

TEST_F(SearchControl, ClearDuringTheWalkCountsOnlyWhatFollows) {
    Enter(Flat(), QStringLiteral("*.txt"));
    const DuringTheWalk clear([this] {
        if (form_->LB_Ergebnisse->Count() < 2) return false;
        Click(form_->Btn_ListeDel);
        return true;
    });
    Click(form_->Btn_Start);

    // Two lines were dropped, held back from the view or not; four follow.
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form_->LB_Ergebnisse->model()->rowCount(), 5);
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "4 Dateien 400 B");
    EXPECT_FALSE(SearchState.ListeLoeschen);
}

// The window formats the elapsed time only when it changes. A panel reset to
// "00:00:00" by Löschen during the walk must still show the time again at the
// next directory entered, though the time's text itself has not changed.
TEST_F(SearchControl, TimePanelResetDuringTheWalkShowsTheTimeAgain) {
    Enter(Flat(), QStringLiteral("*.txt"));
    bool reset = false;
    const DuringTheWalk clear([&] {
        if (form_->LB_Ergebnisse->Count() < 2) return false;
        Click(form_->Btn_ListeDel);
        reset = form_->Pan_Zeit->text() == QStringLiteral("00:00:00");
        return true;
    });
    Click(form_->Btn_Start);

    EXPECT_TRUE(reset);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+:\\d+:\\d$"))
                    .match(form_->Pan_Zeit->text())
                    .hasMatch())
        << form_->Pan_Zeit->text().toStdString();
}

TEST_F(SearchControl, StartDuringASearchIsIgnored) {
    Enter(Flat(), QStringLiteral("*.txt"));
    const DuringTheWalk again([this] {
        if (form_->LB_Ergebnisse->Count() < 1) return false;
        Click(form_->Btn_Start);
        return true;
    });
    Click(form_->Btn_Start);

    const QStringList lines = Lines();
    EXPECT_EQ(lines.size(), 7) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.count(QStringLiteral(" ")), 1);
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "6 Dateien 600 B");
}

// A Start clicked while the end-of-search tone sounds (the status line is
// shown, events run) used to be lost; it starts the next search once the
// tone has ended.
TEST_F(SearchControl, StartDuringTheToneStartsTheNextSearchAfterIt) {
    Enter(Flat(), QStringLiteral("*.txt"));
    bool clicked = false;
    const DuringTheWalk again([this, &clicked] {
        if (form_->Pan_ZahlSize->text().isEmpty()) return false;
        clicked = true;
        Click(form_->Btn_Start);
        return true;
    });
    Click(form_->Btn_Start);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Lines().count(QStringLiteral(" ")) == 2; }, 5000))
        << Lines().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form_->SearchRunning(); }, 5000));
    EXPECT_EQ(Lines().size(), 14);
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "6 Dateien 600 B");
}

// Exit and the frame's close during a search stop it and close the window
// once it has returned (before, they waited for the whole search).
TEST_F(SearchControl, ClosingDuringASearchStopsItAndThenCloses) {
    for (const bool byMenu : {true, false}) {
        form_->LB_Ergebnisse->Clear();
        Enter(Flat(), QStringLiteral("*.txt"));
        bool visibleAfterClose = false;
        const DuringTheWalk close([&] {
            if (form_->LB_Ergebnisse->Count() < 1) return false;
            if (byMenu) {
                form_->Men_Ende->trigger();
            } else {
                form_->close();
            }
            visibleAfterClose = form_->isVisible();
            return true;
        });
        form_->hide();
        QTimer::singleShot(0, form_.get(), [this] { Click(form_->Btn_Start); });
        form_->ShowModal();

        EXPECT_TRUE(visibleAfterClose) << (byMenu ? "Ende" : "frame");
        EXPECT_FALSE(form_->isVisible());
        const QStringList lines = Lines();
        EXPECT_LT(lines.size(), 7) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines.last(), " ");
    }
}

// A directory whose read never returns (a hung mount) must not freeze the
// window: while the walk waits for it the elapsed time moves and the window
// answers; closing alone ends the search with what was found (before, it
// waited for a Stop), and the helper stuck in that read adds nothing when it
// returns and lets go of all.
TEST_F(SearchControl, ClosingWhileAReadHangsEndsTheSearchAndClosesTheWindow) {
    test_support::ReadGate gate;
    auto token = std::make_shared<int>(0);  // lives as long as the read function
    const std::weak_ptr<int> heldByHelper = token;
    ReadAhead readAhead;
    readAhead.beforeRead = [&gate, token = std::move(token)](const std::string& name) {
        gate.Pass(name, {"d1", "d2", "d3", "d4", "d5", "d6"});
    };
    form_->SetReadAhead(std::move(readAhead));
    Enter(Flat(), QStringLiteral("*.txt"));

    QString timeWhenHeld;
    QElapsedTimer heldFor;
    bool timeMoved = false;
    const DuringTheWalk closeAndStop([&] {
        if (!gate.SomeoneWaits()) return false;
        if (!heldFor.isValid()) {
            heldFor.start();
            timeWhenHeld = form_->Pan_Zeit->text();
            return false;
        }
        if (heldFor.elapsed() < 300) return false;
        timeMoved = form_->Pan_Zeit->text() != timeWhenHeld;
        form_->close();
        return true;
    });
    form_->hide();
    QTimer::singleShot(0, form_.get(), [this] { Click(form_->Btn_Start); });
    form_->ShowModal();

    EXPECT_TRUE(timeMoved);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(Lines(), QStringList({" "}));
    EXPECT_EQ(form_->Pan_ZahlSize->text(), "0 Dateien 0 B");

    form_->SetReadAhead({});
    gate.Open();
    for (int wait = 0; wait < 1000 && !heldByHelper.expired(); ++wait) {
        QTest::qWait(10);
    }
    EXPECT_TRUE(heldByHelper.expired());
    EXPECT_EQ(Lines(), QStringList({" "}));
}

// A settings file that could not be stored refused the search (the error
// dialog ended the handler). Now the failure is reported once, in a message
// naming the file, and the search runs; further starts that fail search
// without a message until a store succeeds again. The elapsed time counted
// the time the message stood ("0:2:2" for a search of a moment): the search
// starts when the message is answered.
TEST_F(SearchControl, SettingsWriteFailureIsReportedOnceAndTheSearchRuns) {
    Enter(Root(), QStringLiteral("*.dat"));
    // A directory where the settings file was cannot be rewritten.
    ASSERT_TRUE(QFile::remove(cwd_.FilePath(QStringLiteral("kelmora.ini"))));
    ASSERT_TRUE(cwd_.Write(QStringLiteral("kelmora.ini/keep"), "x"));
    for (int search = 1; search <= 2; ++search) {
        MessageBoxCatcher catcher;
        double answered = 0;
        catcher.SetInspector([&answered](QMessageBox&, toolkit::DialogKind) {
            QTest::qWait(50);
            answered = NowLocal();
        });
        Click(form_->Btn_Start);
        EXPECT_TRUE(catcher.ErrorTexts().empty());
        ASSERT_EQ(catcher.MessageTexts().size(), search == 1 ? 1 : 0) << search;
        if (search == 1) {
            EXPECT_TRUE(catcher.MessageTexts()[0].startsWith(
                QStringLiteral("The file kelmora.ini cannot be read: ")));
            EXPECT_GE(SearchState.StartZeit, answered);
        }
        EXPECT_EQ(Lines().size(), 2 * search);
        EXPECT_FALSE(form_->SearchRunning());
    }
    EXPECT_EQ(Lines().first(), Root() + "/b.dat");

    ASSERT_TRUE(QDir(cwd_.FilePath(QStringLiteral("kelmora.ini"))).removeRecursively());
    Click(form_->Btn_Start);
    EXPECT_TRUE(cwd_.Read(QStringLiteral("kelmora.ini")).contains("AktMaske=*.dat"));
}

// Directory and mask were stored by two full replaces (each with its
// fsync), and a kill between them left the new directory with the old mask.
// A search start replaces the file once, and not at all when both are
// already stored as they are.
TEST_F(SearchControl, DirectoryAndMaskStoredByOneReplaceOrNoneWhenUnchanged) {
    ReplaceCounter counter(cwd_.Path(), "kelmora.ini");
    ASSERT_TRUE(counter.Ok());
    StartSearch(Root(), QStringLiteral("*.txt"));
    EXPECT_EQ(counter.Count(), 1);
    EXPECT_TRUE(cwd_.Read(QStringLiteral("kelmora.ini"))
                    .contains("[Verz]\r\nAktDir=" + Root().toUtf8() + "\r\nAktMaske=*.txt\r\n"));

    Click(form_->Btn_Start);
    EXPECT_EQ(counter.Count(), 1) << "nothing changed, yet the file was replaced";

    StartSearch(Flat(), QStringLiteral("*.dat"));
    EXPECT_EQ(counter.Count(), 2);
}

// A start directory whose name is not UTF-8 (here Latin-1 "café") found no
// file, and the first search start stored replacement characters in its
// place. It is searched as its bytes say and stored byte for byte, for as
// long as the field holds the text it was loaded as; a directory typed anew
// is stored as typed. Stored with a blank at its end (between quotes), the
// name was trimmed and what remained stored as U+FFFD: trimming keeps the
// bytes of what remains.
class NonUtf8StartDirectory : public test_support::MainWindowTest,
                              public testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        dir_ = QFile::encodeName(cwd_.Path()) + "/caf\xE9";
        ASSERT_EQ(::mkdir(dir_.constData(), 0755), 0);
        const int fd = ::open((dir_ + "/a.txt").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const QByteArray stored = QByteArray(GetParam()).replace("DIR", dir_);
        ASSERT_TRUE(
            cwd_.Write(QStringLiteral("kelmora.ini"), test_support::SampleIni(stored, "*.txt")));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("typed/b.txt"), "b"));
        OpenWindow();
    }
    void TearDown() override {
        ::unlink((dir_ + "/a.txt").constData());
        ::rmdir(dir_.constData());
    }
    QByteArray StoredDirectory() const {
        const QByteArray ini = cwd_.Read(QStringLiteral("kelmora.ini"));
        const qsizetype from = ini.indexOf("\r\nAktDir=") + 9;
        return ini.mid(from, ini.indexOf("\r\n", from) - from);
    }

    QByteArray dir_;
};

INSTANTIATE_TEST_SUITE_P(Cases, NonUtf8StartDirectory, testing::Values("DIR", "\"DIR \""),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "AsItIs" : "EndingInABlank");
                         });

TEST_P(NonUtf8StartDirectory, IsSearchedAndStoredAsItsBytes) {
    EXPECT_EQ(Settings.AktDir, QFile::decodeName(dir_));
    EXPECT_TRUE(Settings.AktDir.contains(QChar::ReplacementCharacter));

    Click(form_->Btn_Start);
    EXPECT_EQ(Lines(), QStringList({QFile::decodeName(dir_ + "/a.txt"), " "}));
    EXPECT_EQ(StoredDirectory(), dir_);

    Click(form_->Btn_ListeDel);
    StartSearch(cwd_.FilePath(QStringLiteral("typed")), QStringLiteral("*.txt"));
    EXPECT_EQ(Lines(), QStringList({cwd_.FilePath(QStringLiteral("typed/b.txt")), " "}));
    EXPECT_EQ(StoredDirectory(), cwd_.FilePath(QStringLiteral("typed")).toUtf8());
}

}  // namespace
