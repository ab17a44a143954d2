#include "main_window/u_menu.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <functional>

#include "file_details.h"
#include "file_system_questions.h"
#include "id_text.h"
#include "info_pane/rich_memo.h"
#include "main_window/caption_fit.h"
#include "results_list/result_context_menu.h"
#include "results_list/result_list_box.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "u_global.h"
#include "widgets/directory_edit.h"
#include "widgets/program_logo.h"

TSearchState SearchState;

TF_Menu* F_Menu = nullptr;

namespace {

template <class Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

// Labels and panels show texts from the settings file: plain text, never
// markup (an <img> in it would have Qt load that file to size the label).
QLabel* Panel(QWidget* parent, const char* name, Qt::Alignment alignment) {
    auto* panel = Named(new QLabel(parent), name);
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    return panel;
}

// Runs a handler of the window the way every event handler runs: an escaping
// error goes to the report of unhandled errors.
auto Guarded(TF_Menu* form, void (TF_Menu::*handler)()) {
    return [form, handler] { toolkit::RunGuarded([form, handler] { (form->*handler)(); }); };
}

// A menu item whose check mark only code sets: Qt toggles a checkable action
// before it reports the click, so the toggle is taken back first.
void BindCodeChecked(QAction* item, TF_Menu* form, std::function<void()> handler) {
    QObject::connect(item, &QAction::triggered, form,
                     [item, handler = std::move(handler)](bool checked) {
                         item->setChecked(!checked);
                         toolkit::RunGuarded(handler);
                     });
}

// The window's place is left 950 wherever the whole frame fits there; on a
// narrower screen the frame ends at the right edge of the usable area, and a
// screen narrower than the frame shows its left part.
int LeftOnScreen(int frameWidth, const QRect& available) {
    constexpr int kLeft = 950;
    const int rightEdge = available.x() + available.width();
    if (kLeft + frameWidth <= rightEdge) return kLeft;
    return std::max(available.x(), rightEdge - frameWidth);
}

// Centred on the screen's height where the window fits; never above the
// usable area, so the menu bar and the Start row stay reachable (at a high
// scale a small screen is lower than the window).
int TopOnScreen(int centredTop, const QRect& available) {
    return std::max(available.y(), centredTop);
}

}  // namespace

TF_Menu::TF_Menu(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("F_Menu"));
    MakeNormalWindow();
    SetCaption(QStringLiteral("Kelmora"));
    setWindowIcon(ProgramIcon());
    BuildControls();
    BuildMenu();
    BindHandlers();
    fileDetails_ = std::make_unique<fs_questions::QuestionSlot>();
    SetWidth(950);
    SetHeight(500);
    SetLeft(831);
    SetTop(328);
}

// The controls outlive this destructor and may still signal while the window
// is torn down (hiding it moves the focus, and the mask field reports its
// editing done); no handler may run on a window that is no longer whole.
TF_Menu::~TF_Menu() {
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void TF_Menu::BuildControls() {
    QWidget* client = Client();

    // Created in tab order, so the focus chain follows it.
    Edt_Maske = Named(new QLineEdit(client), "Edt_Maske");
    Edt_Maske->setGeometry(217, 76, 373, 25);

    DirEdit = Named(new TDirectoryEdit(client), "DirEdit");
    DirEdit->SetDialogTitle(QStringLiteral("Verzeichnis wählen"));
    DirEdit->setGeometry(190, 43, 400, 25);

    LB_Ergebnisse = Named(new ResultListBox(client), "LB_Ergebnisse");
    LB_Ergebnisse->setGeometry(5, 109, 695, 363);

    Btn_Start = Named(new QPushButton(QStringLiteral("Start"), client), "Btn_Start");
    Btn_Start->setGeometry(5, 8, 75, 25);
    Btn_Stop = Named(new QPushButton(QStringLiteral("Stop"), client), "Btn_Stop");
    Btn_Stop->setGeometry(5, 43, 75, 25);
    for (QPushButton* button : {Btn_Start, Btn_Stop}) button->setAutoDefault(false);

    ChkB_Rekursiv =
        Named(new QCheckBox(QStringLiteral("mit Unterverzeichnissen"), client), "ChkB_Rekursiv");
    ChkB_Rekursiv->setGeometry(96, 8, 150, 25);

    Btn_ListeDel = Named(new QPushButton(QStringLiteral("Löschen"), client), "Btn_ListeDel");
    Btn_ListeDel->setAutoDefault(false);
    Btn_ListeDel->setGeometry(96, 43, 75, 25);

    Pan_ZahlSize = Panel(client, "Pan_ZahlSize", Qt::AlignLeft);
    Pan_ZahlSize->setGeometry(0, 480, 242, 20);
    Pan_Zeit = Panel(client, "Pan_Zeit", Qt::AlignHCenter);
    ResetTime();
    Pan_Zeit->setGeometry(842, 480, 55, 20);
    Pan_ZeitText = Panel(client, "Pan_ZeitText", Qt::AlignHCenter);
    Pan_ZeitText->setText(QStringLiteral("M:S:ZSek"));
    Pan_ZeitText->setGeometry(894, 480, 60, 20);

    Mem_Vorschau = Named(new QTextEdit(client), "Mem_Vorschau");
    RichMemo::Configure(Mem_Vorschau);
    Mem_Vorschau->setGeometry(704, 109, 238, 240);

    Lbl_Maske = Named(new QLabel(QStringLiteral("Suchmaske"), client), "Lbl_Maske");
    Lbl_Maske->setTextFormat(Qt::PlainText);
    Lbl_Maske->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl_Maske->setGeometry(142, 76, 70, 25);

    QWidget::setTabOrder(Edt_Maske, DirEdit);
    QWidget::setTabOrder(DirEdit, LB_Ergebnisse);
    QWidget::setTabOrder(LB_Ergebnisse, Btn_Start);
    QWidget::setTabOrder(Btn_Start, Btn_Stop);
    QWidget::setTabOrder(Btn_Stop, ChkB_Rekursiv);
    QWidget::setTabOrder(ChkB_Rekursiv, Btn_ListeDel);
    QWidget::setTabOrder(Btn_ListeDel, Mem_Vorschau);
}

void TF_Menu::BuildMenu() {
    QMenuBar* bar = MainMenu();

    Men_Datei = Named(bar->addMenu(QStringLiteral("Datei")), "Men_Datei");
    Men_Ende = Named(Men_Datei->addAction(QStringLiteral("Ende")), "Men_Ende");

    Men_Ansicht = Named(bar->addMenu(QStringLiteral("Ansicht")), "Men_Ansicht");
    Men_Sort = Named(Men_Ansicht->addAction(QStringLiteral("Sortieren")), "Men_Sort");
    Men_Sort->setCheckable(true);
    Men_Ansicht->addSeparator();
    Men_DateiInfo = Named(Men_Ansicht->addAction(QStringLiteral("Datei-Info")), "Men_DateiInfo");
    Men_DateiInfo->setCheckable(true);

    Men_HilfeUeber = Named(bar->addMenu(QStringLiteral("Hilfe")), "Men_HilfeUeber");
    AddLanguageItems();
    Men_HilfeUeber->addSeparator();
    Men_Hilfe = Named(Men_HilfeUeber->addAction(QStringLiteral("Hilfe")), "Men_Hilfe");
    Men_HilfeUeber->addSeparator();
    Men_Ueber = Named(Men_HilfeUeber->addAction(QStringLiteral("Über")), "Men_Ueber");
}

void TF_Menu::BindHandlers() {
    connect(Btn_Start, &QPushButton::clicked, this, Guarded(this, &TF_Menu::Btn_StartClick));
    connect(Btn_Stop, &QPushButton::clicked, this, Guarded(this, &TF_Menu::Btn_StopClick));
    connect(ChkB_Rekursiv, &QCheckBox::toggled, this, Guarded(this, &TF_Menu::ChkB_RekursivChange));
    connect(Edt_Maske, &QLineEdit::editingFinished, this,
            Guarded(this, &TF_Menu::Edt_MaskeEditingDone));
    connect(DirEdit, &TDirectoryEdit::TextChanged, this, Guarded(this, &TF_Menu::DirSelected));
    connect(Btn_ListeDel, &QPushButton::clicked, this, Guarded(this, &TF_Menu::Btn_ListeDelClick));
    connect(LB_Ergebnisse, &ResultListBox::SelectionChange, this,
            Guarded(this, &TF_Menu::LB_ErgebnisseSelectionChange));
    connect(LB_Ergebnisse, &ResultListBox::DblClick, this,
            Guarded(this, &TF_Menu::LB_ErgebnisseDblClick));

    connect(Men_Ende, &QAction::triggered, this, Guarded(this, &TF_Menu::Men_EndeClick));
    BindCodeChecked(Men_Sort, this, [this] { Men_SortClick(); });
    connect(Men_DateiInfo, &QAction::triggered, this, Guarded(this, &TF_Menu::Men_DateiInfoClick));
    for (const LanguageItem& item : languageItems_) {
        BindCodeChecked(item.item, this, LanguageHandler(item));
    }
    connect(Men_Hilfe, &QAction::triggered, this, Guarded(this, &TF_Menu::Men_HilfeClick));
    connect(Men_Ueber, &QAction::triggered, this, Guarded(this, &TF_Menu::Men_UeberClick));
}

void TF_Menu::FormCreate() {
    ChkB_Rekursiv->setChecked(true);
    SearchState.Rekursiv = true;
    SearchState.Abbruch = false;
    SearchState.ListeLoeschen = false;
    DirEdit->SetText(Settings.AktDir);
    Edt_Maske->setText(Settings.AktMaske);
    SearchState.DateiAnzahl = 0;
    SearchState.GesamtGroesse = 0;
    ResetTime();
    Pan_ZahlSize->clear();

    Men_Datei->setTitle(Settings.IDText[IdText::MenuFile]);
    Men_Ansicht->setTitle(Settings.IDText[IdText::MenuView]);
    Men_Ende->setText(Settings.IDText[IdText::Exit]);
    Men_Sort->setText(Settings.IDText[IdText::Sort]);
    Men_DateiInfo->setText(Settings.IDText[IdText::FileInfo]);
    Men_HilfeUeber->setTitle(Settings.IDText[IdText::Help]);
    Men_Hilfe->setText(Settings.IDText[IdText::Help]);
    Men_Ueber->setText(Settings.IDText[IdText::About]);
    ChkB_Rekursiv->setText(Settings.IDText[IdText::WithSubdirectories]);
    Btn_ListeDel->setText(Settings.IDText[IdText::Clear]);
    Lbl_Maske->setText(Settings.IDText[IdText::SearchMask]);
    Pan_ZeitText->setText(Settings.IDText[IdText::TimeLegend]);
    SearchState.DateienText = Settings.IDText[IdText::FilesWord];
    ShrinkFontToFit(*ChkB_Rekursiv);
    ShrinkFontToFit(*Lbl_Maske);

    SetUpAccessibility();
    SetUpResultMenu(*LB_Ergebnisse, *Mem_Vorschau, InterfaceTextsFor(Settings.Sprache));
}

void TF_Menu::FormActivate() {
    // Every activation puts the window back to its one size and place; a
    // maximised window is first given back its frame.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    SetHeight(500);
    SetWidth(950);
    SetLeft(LeftOnScreen(FrameWidth(), toolkit::AvailableGeometry()));
    SetTop(TopOnScreen(toolkit::RoundHalfEven((Settings.ScreenHeight - Height()) * 0.5),
                       toolkit::AvailableGeometry()));

    Men_DateiInfo->setChecked(true);
    Men_Sort->setChecked(false);
    // A code that names no language leaves the marks as they are.
    if (const InterfaceTexts* language = LanguageOf(Settings.Sprache)) {
        MarkLanguage(*language);
    }
}

void TF_Menu::ResetTime() { Pan_Zeit->setText(QStringLiteral("00:00:00")); }

void TF_Menu::Men_EndeClick() {
    if (StopSearchToClose()) return;
    Close();
}

void TF_Menu::FormClose() { Men_EndeClick(); }

void TF_Menu::closeEvent(QCloseEvent* event) {
    if (StopSearchToClose()) {
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}

bool TF_Menu::StopSearchToClose() {
    if (!searchRunning_) return false;
    // The search runs inside this window's modal loop; the window closes once
    // it has returned. It is stopped rather than completed: a search that
    // waits on a mount that does not answer would hold the close for as long.
    closeAfterSearch_ = true;
    SearchState.Abbruch = true;
    return true;
}
