#pragma once

// The main window: search controls, the results list, the information pane,
// the status panels and the menu bar. Its handlers are split by concern:
//   u_menu.cpp               controls, creation, activation, closing
//   u_menu_layout.cpp        FormResize
//   u_menu_search.cpp        the search and its controls
//   u_menu_pane.cpp          the information pane
//   u_menu_list_actions.cpp  file manager, Datei-Info, sorting
//   u_menu_language.cpp      the language items
//   u_menu_windows.cpp       the help and about windows
//   u_menu_accessibility.cpp names for screen readers, the keyboard keys

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tform.h"
#include "walker.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;
class ResultLines;
class ResultListBox;
class TDirectoryEdit;
struct GatheredDetails;
struct InterfaceTexts;
namespace fs_questions {
class QuestionSlot;
}

// --- Search state of the main window; user-interface thread only -----------
struct TSearchState {
    bool Rekursiv = true;             // the next search walks subdirectories
    bool ListeLoeschen = true;        // the next search empties the list first
    std::int64_t DateiAnzahl = 0;     // files found by the running or last search
    std::uint64_t GesamtGroesse = 0;  // their bytes (see byte_total.h)
    QString DateienText;              // the word between count and size
    double StartZeit = 0;             // local date-time the search started
    bool Abbruch = false;             // a stop of the running search is asked for
};

// The one instance, program-wide: a stop may come from outside the window
// (TerminationSignal). `SearchState = {}` puts it back to its state at program start.
extern TSearchState SearchState;

class TF_Menu : public TForm {
    Q_OBJECT
  public:
    explicit TF_Menu(QWidget* parent = nullptr);
    ~TF_Menu() override;

    // One walk into `resultLines`, with the elapsed time written and pending
    // events let run each time a directory is entered.
    void GetFilesInDirectory(const QString& dir, const QString& mask, ResultLines& resultLines,
                             bool withSubdirs, bool clearFirst, std::int64_t& fileCount,
                             std::uint64_t& byteTotal);
    void SucheStarten();
    // True from the start of a search until it has returned.
    bool SearchRunning() const { return searchRunning_; }
    // How the walk reads ahead; tests hold a directory's read through it.
    void SetReadAhead(ReadAhead readAhead) { readAhead_ = std::move(readAhead); }
    // True while the information pane waits for the selected file's details.
    bool FileDetailsPending() const;

    // Handlers, each bound to its control's event.
    void Btn_StartClick();
    void Btn_StopClick();
    void ChkB_RekursivChange();
    void Edt_MaskeEditingDone();
    void DirSelected();
    void Btn_ListeDelClick();
    void Men_EndeClick();
    void LB_ErgebnisseSelectionChange();
    void LB_ErgebnisseDblClick();
    void Men_DateiInfoClick();
    void Men_SortClick();
    void Men_DeutschClick();
    void Men_EnglishClick();
    void Men_HilfeClick();
    void Men_UeberClick();

    // Controls, in tab order, then the rest; each carries its name as objectName.
    // The prefix names the kind (docs/architecture.md, "Names").
    QLineEdit* Edt_Maske;          // the search mask
    TDirectoryEdit* DirEdit;       // the start directory, with its chooser button
    ResultListBox* LB_Ergebnisse;  // the results list, one found file per line
    QPushButton* Btn_Start;        // starts a search
    QPushButton* Btn_Stop;         // stops the running search
    QCheckBox* ChkB_Rekursiv;      // the search walks subdirectories
    QPushButton* Btn_ListeDel;     // empties the list and the status
    QLabel* Pan_ZahlSize;          // status: count, word and size of the files found
    QLabel* Pan_Zeit;              // status: elapsed time of the search
    QLabel* Pan_ZeitText;          // status: the legend of the time format, minutes:seconds:tenths
    QTextEdit* Mem_Vorschau;       // the information pane of the selected line
    QLabel* Lbl_Maske;             // the mask field's label

    QMenu* Men_Datei;        // menu Datei
    QAction* Men_Ende;       // ends the program
    QMenu* Men_Ansicht;      // menu Ansicht
    QAction* Men_Sort;       // sorts the list (checked while sorted)
    QAction* Men_DateiInfo;  // shows or hides the information pane
    QMenu* Men_HilfeUeber;   // menu Hilfe
    // One item per language (texts/interface_texts.h), German and English
    // among them: that interface from the next start.
    QAction* Men_Deutsch;
    QAction* Men_English;
    QAction* Men_Hilfe;  // opens the help window
    QAction* Men_Ueber;  // opens the about window

  protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormResize() override;
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void BuildMenu();
    void BindHandlers();
    // A language's item in Men_HilfeUeber and its table.
    struct LanguageItem {
        QAction* item;
        const InterfaceTexts* language;
    };
    // The language items, made from the languages' tables (u_menu_language.cpp).
    void AddLanguageItems();
    // What a click on the item runs: the window's own handler for the items
    // it names, the choice of its language for any other.
    std::function<void()> LanguageHandler(const LanguageItem& item);
    // Marks the item of `language` and only that one.
    void MarkLanguage(const InterfaceTexts& language);
    void ChooseLanguage(const InterfaceTexts& language);
    // "Set up for accessibility": names for screen readers and the keys.
    // Once, from FormCreate, after the captions are set.
    void SetUpAccessibility();
    // "Search ended": runs when SucheStarten returns, however it returns; a
    // close asked for during the search is carried out then.
    void SearchEnded();
    // Exit or a close of the window during a search: stops the search and
    // closes once it has returned; false when no search runs.
    bool StopSearchToClose();
    // Stores `dir` and `mask` in the settings file (StoreStartDirectory).
    // Both true when a message was shown (the user has answered it).
    bool TryStoreStartDirectory(const QString& dir, const QString& mask);
    bool ReportStoreFailure(const QString& error);  // once, until a store succeeds
    void OnDirectoryEntered();
    // "Show time": the elapsed `span` (days) in Pan_Zeit.
    void ShowTime(double span);
    // Pan_Zeit as before any search: "00:00:00".
    void ResetTime();
    // Draws details gathered for the selected line; an error they carry goes
    // to the caller.
    void ShowGatheredDetails(const GatheredDetails& gathered);

    bool searchRunning_ = false;
    // A close asked for during a search; carried out when the search returns.
    bool closeAfterSearch_ = false;
    // The end-of-search tone sounds (events run meanwhile), and a Start
    // clicked during it, carried out once the search has returned.
    bool toneSounding_ = false;
    bool startAfterTone_ = false;
    // A failed store of directory and mask was reported; not again until
    // one succeeds.
    bool storeFailureReported_ = false;
    std::vector<LanguageItem> languageItems_;  // in the menu's order
    ReadAhead readAhead_;
    // Asks for the pane's details off this thread (a file on a hung mount);
    // a newer selection supersedes the details still awaited.
    std::unique_ptr<fs_questions::QuestionSlot> fileDetails_;
    // The elapsed-time text last formatted, and its ElapsedTenths.
    std::int64_t timeTenths_ = 0;
    QString timeText_;
};

// The main window while the splash window runs it; empty otherwise.
extern TF_Menu* F_Menu;
