// The search: its controls, the run itself and the status line.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <stdexcept>
#include <utility>

#include "datei_groesse.h"
#include "desktop/search_attention.h"
#include "file_system_questions.h"
#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "settings_file.h"
#include "settings_schema.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "trimmed.h"
#include "u_global.h"
#include "walker.h"
#include "widgets/directory_edit.h"
#include "zeit_text.h"

void TF_Menu::Btn_StartClick() { SucheStarten(); }

void TF_Menu::Btn_StopClick() { SearchState.Abbruch = true; }

void TF_Menu::ChkB_RekursivChange() { SearchState.Rekursiv = ChkB_Rekursiv->isChecked(); }

void TF_Menu::Edt_MaskeEditingDone() { Settings.AktMaske = Trimmed(Edt_Maske->text()); }

void TF_Menu::DirSelected() { TakeStartDirectory(DirEdit->Text()); }

void TF_Menu::Btn_ListeDelClick() {
    LB_Ergebnisse->Clear();
    SearchState.ListeLoeschen = true;
    ResetTime();
    SearchState.DateiAnzahl = 0;
    SearchState.GesamtGroesse = 0;
    Pan_ZahlSize->clear();
    fileDetails_->Drop();
    Mem_Vorschau->clear();
    LB_Ergebnisse->SetSorted(false);
    Men_Sort->setChecked(false);
}

void TF_Menu::SucheStarten() {
    // A second search inside the first one's event processing would reset the
    // counters the first walk is still adding to; one clicked during its tone
    // starts when the tone has ended.
    if (searchRunning_) {
        startAfterTone_ = startAfterTone_ || toneSounding_;
        return;
    }
    searchRunning_ = true;
    const auto atEnd = qScopeGuard([this] { SearchEnded(); });

    SearchState.Abbruch = false;
    SearchState.StartZeit = NowLocal();
    ResetTime();
    SearchState.DateiAnzahl = 0;
    SearchState.GesamtGroesse = 0;
    LB_Ergebnisse->SetSorted(false);
    Pan_ZahlSize->clear();

    // The search starts once a message about the store is answered: the
    // elapsed time does not count the time the message stood.
    if (TryStoreStartDirectory(Settings.AktDir, Settings.AktMaske)) {
        SearchState.StartZeit = NowLocal();
    }

    if (!Settings.AktMaske.isEmpty()) {
        toolkit::ProcessMessages();
        // The walk takes the fields and the check box as they are after the
        // events above; changes during the walk are for the next search.
        const search_attention::SearchWatch watch(Settings.AktDir);
        GetFilesInDirectory(Settings.AktDir, Settings.AktMaske, LB_Ergebnisse->Lines(),
                            SearchState.Rekursiv, SearchState.ListeLoeschen,
                            SearchState.DateiAnzahl, SearchState.GesamtGroesse);
        LB_Ergebnisse->Add(QStringLiteral(" "));
        Pan_ZahlSize->setText(QString::number(SearchState.DateiAnzahl) + QLatin1Char(' ') +
                              SearchState.DateienText + QLatin1Char(' ') +
                              DateiGroesse(static_cast<double>(SearchState.GesamtGroesse)));
        watch.Ended(*this, SearchState.DateiAnzahl, SearchState.GesamtGroesse,
                    InterfaceTextsFor(Settings.Sprache));
        const QScopedValueRollback tone(toneSounding_, true);
        Signalton(880, 250);
    }
    SearchState.ListeLoeschen = false;
    SearchState.Abbruch = false;
}

// Directory and mask in one rewrite (StoreStartDirectory). A failure is
// reported once, not again until a store succeeds, and the search runs
// anyway: finding big files on a full disk is just what a user may then need.
bool TF_Menu::TryStoreStartDirectory(const QString& dir, const QString& mask) {
    try {
        StoreStartDirectory(dir, mask);
        storeFailureReported_ = false;
        return false;
    } catch (const SettingsFileError& error) {
        return ReportStoreFailure(error.Meldung());
    } catch (const std::invalid_argument& error) {
        // A line break (a folder or mask from the command line) has no form
        // in the settings file; the search can take it all the same.
        return ReportStoreFailure(QString::fromLatin1(kIniName) +
                                  QStringLiteral(" cannot hold them: ") +
                                  QString::fromUtf8(error.what()));
    }
}

bool TF_Menu::ReportStoreFailure(const QString& error) {
    if (storeFailureReported_) return false;
    storeFailureReported_ = true;
    Meldung(false, error, {},
            QStringLiteral("The search runs; directory and mask are not stored."));
    return true;
}

void TF_Menu::SearchEnded() {
    searchRunning_ = false;
    if (std::exchange(startAfterTone_, false) && !closeAfterSearch_) {
        QMetaObject::invokeMethod(
            this, [this] { toolkit::RunGuarded([this] { SucheStarten(); }); },
            Qt::QueuedConnection);
    }
    if (!closeAfterSearch_) return;
    closeAfterSearch_ = false;
    // Queued, so the window closes when control is back in its modal loop.
    QMetaObject::invokeMethod(
        this, [this] { toolkit::RunGuarded([this] { Close(); }); }, Qt::QueuedConnection);
}

void TF_Menu::GetFilesInDirectory(const QString& dir, const QString& mask, ResultLines& resultLines,
                                  bool withSubdirs, bool clearFirst, std::int64_t& fileCount,
                                  std::uint64_t& byteTotal) {
    const WalkRequest request{dir, mask, withSubdirs, clearFirst, StartDirectoryPath(dir)};
    // While a listing is still being read, the window stays alive the same
    // way as when a directory is entered.
    WalkTargets targets{resultLines,
                        fileCount,
                        byteTotal,
                        SearchState.Abbruch,
                        [this] { OnDirectoryEntered(); },
                        [this] { OnDirectoryEntered(); },
                        readAhead_};
    WalkDirectoryTree(request, targets);
}

void TF_Menu::OnDirectoryEntered() {
    ShowTime(NowLocal() - SearchState.StartZeit);
    toolkit::ProcessMessages();
}

void TF_Menu::ShowTime(double span) {
    // The text changes ten times a second, the walk enters thousands of
    // directories in that time: it is formatted only when it changes.
    const std::int64_t tenths = ElapsedTenths(span);
    if (tenths != timeTenths_ || timeText_.isNull()) {
        timeTenths_ = tenths;
        timeText_ = ZeitText(span);
    }
    // Repainting the panel at every directory would cost more than the walk.
    // The panel may have been reset meanwhile (Löschen), so it is compared.
    if (Pan_Zeit->text() != timeText_) Pan_Zeit->setText(timeText_);
}
