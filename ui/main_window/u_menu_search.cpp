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

void TF_Menu::Btn_StopClick() { Suche.Abbruch = true; }

void TF_Menu::ChkB_RekursivChange() { Suche.Rekursiv = ChkB_Rekursiv->isChecked(); }

void TF_Menu::Edt_MaskeEditingDone() { Settings.AktMaske = Trimmed(Edt_Maske->text()); }

void TF_Menu::DirSelected() { TakeStartDirectory(DirEdit->Text()); }

void TF_Menu::Btn_ListeDelClick() {
    LB_Ergebnisse->Clear();
    Suche.ListeLoeschen = true;
    ZeitNullen();
    Suche.DateiAnzahl = 0;
    Suche.GesamtGroesse = 0;
    Pan_ZahlSize->clear();
    dateiDetails_->Drop();
    Mem_Vorschau->clear();
    LB_Ergebnisse->SetSorted(false);
    Men_Sort->setChecked(false);
}

void TF_Menu::SucheStarten() {
    // A second search inside the first one's event processing would reset the
    // counters the first walk is still adding to; one clicked during its tone
    // starts when the tone has ended.
    if (sucheLaeuft_) {
        startAfterTone_ = startAfterTone_ || toneSounding_;
        return;
    }
    sucheLaeuft_ = true;
    const auto ende = qScopeGuard([this] { SucheBeendet(); });

    Suche.Abbruch = false;
    Suche.StartZeit = NowLocal();
    ZeitNullen();
    Suche.DateiAnzahl = 0;
    Suche.GesamtGroesse = 0;
    LB_Ergebnisse->SetSorted(false);
    Pan_ZahlSize->clear();

    // The search starts once a message about the store is answered: the
    // elapsed time does not count the time the message stood.
    if (VerzSpeichern(Settings.AktDir, Settings.AktMaske)) {
        Suche.StartZeit = NowLocal();
    }

    if (!Settings.AktMaske.isEmpty()) {
        toolkit::ProcessMessages();
        // The walk takes the fields and the check box as they are after the
        // events above; changes during the walk are for the next search.
        const search_attention::SearchWatch watch(Settings.AktDir);
        GetFilesInDirectory(Settings.AktDir, Settings.AktMaske, LB_Ergebnisse->Lines(),
                            Suche.Rekursiv, Suche.ListeLoeschen, Suche.DateiAnzahl,
                            Suche.GesamtGroesse);
        LB_Ergebnisse->Add(QStringLiteral(" "));
        Pan_ZahlSize->setText(QString::number(Suche.DateiAnzahl) + QLatin1Char(' ') +
                              Suche.DateienText + QLatin1Char(' ') +
                              DateiGroesse(static_cast<double>(Suche.GesamtGroesse)));
        watch.Ended(*this, Suche.DateiAnzahl, Suche.GesamtGroesse,
                    InterfaceTextsFor(Settings.Sprache));
        const QScopedValueRollback tone(toneSounding_, true);
        Signalton(880, 250);
    }
    Suche.ListeLoeschen = false;
    Suche.Abbruch = false;
}

// Directory and mask in one rewrite (StoreStartDirectory). A failure is
// reported once, not again until a store succeeds, and the search runs
// anyway: finding big files on a full disk is just what a user may then need.
bool TF_Menu::VerzSpeichern(const QString& dir, const QString& mask) {
    try {
        StoreStartDirectory(dir, mask);
        verzFehlerGemeldet_ = false;
        return false;
    } catch (const SettingsFileError& fehler) {
        return VerzFehlerMelden(fehler.Meldung());
    } catch (const std::invalid_argument& fehler) {
        // A line break (a folder or mask from the command line) has no form
        // in the settings file; the search can take it all the same.
        return VerzFehlerMelden(QString::fromLatin1(kIniName) +
                                QStringLiteral(" cannot hold them: ") +
                                QString::fromUtf8(fehler.what()));
    }
}

bool TF_Menu::VerzFehlerMelden(const QString& fehler) {
    if (verzFehlerGemeldet_) return false;
    verzFehlerGemeldet_ = true;
    Meldung(false, fehler, {},
            QStringLiteral("The search runs; directory and mask are not stored."));
    return true;
}

void TF_Menu::SucheBeendet() {
    sucheLaeuft_ = false;
    if (std::exchange(startAfterTone_, false) && !schliessenNachSuche_) {
        QMetaObject::invokeMethod(
            this, [this] { toolkit::RunGuarded([this] { SucheStarten(); }); },
            Qt::QueuedConnection);
    }
    if (!schliessenNachSuche_) return;
    schliessenNachSuche_ = false;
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
                        Suche.Abbruch,
                        [this] { OnDirectoryEntered(); },
                        [this] { OnDirectoryEntered(); },
                        readAhead_};
    WalkDirectoryTree(request, targets);
}

void TF_Menu::OnDirectoryEntered() {
    ZeigeZeit(NowLocal() - Suche.StartZeit);
    toolkit::ProcessMessages();
}

void TF_Menu::ZeigeZeit(double zeitspanne) {
    // The text changes ten times a second, the walk enters thousands of
    // directories in that time: it is formatted only when it changes.
    const std::int64_t zehntel = ElapsedTenths(zeitspanne);
    if (zehntel != zeitZehntel_ || zeitText_.isNull()) {
        zeitZehntel_ = zehntel;
        zeitText_ = ZeitText(zeitspanne);
    }
    // Repainting the panel at every directory would cost more than the walk.
    // The panel may have been reset meanwhile (Löschen), so it is compared.
    if (Pan_Zeit->text() != zeitText_) Pan_Zeit->setText(zeitText_);
}
