// Makes the main window usable without a mouse and readable by screen
// readers, without changing a caption or the tab order:
//   - names for the controls without a caption of their own (directory field
//     and its chooser button, results list, information pane, status panels;
//     the mask field is named by its label), in the language of this start;
//   - keys: F5 Start (the mask field's editing is finished first, as by a
//     click), Escape Stop, Alt+Down in the directory field opens the chooser,
//     F10 opens the menu bar, F1 Hilfe, Ctrl+Q Ende; the results list's own
//     keys, Enter and the arrows among them, are set up from here but live
//     with the list (results_list/result_list_keys.h).

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "results_list/result_list_keys.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "u_global.h"
#include "widgets/directory_edit.h"

namespace {

const char kStatusPanel[] = "statusPanel";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A status panel reads as what it shows with what it is about in front,
// "Suchdauer: 00:00:03", and so stays current as its text changes (QLabel
// reports each change while no fixed accessible name is set).
class StatusPanelAccessible : public QAccessibleWidget {
  public:
    explicit StatusPanelAccessible(QLabel* panel)
        : QAccessibleWidget(panel, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        const QString shown = static_cast<QLabel*>(widget())->text();
        switch (kind) {
            case QAccessible::Name:
                return shown.isEmpty()
                           ? widget()->accessibleDescription()
                           : widget()->accessibleDescription() + QStringLiteral(": ") + shown;
            case QAccessible::Value:
                return shown;
            default:
                return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* StatusPanelFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QLabel") || !object->property(kStatusPanel).toBool()) {
        return nullptr;
    }
    return new StatusPanelAccessible(static_cast<QLabel*>(object));
}

void MarkStatusPanel(QLabel* panel, const QString& description) {
    // Consulted before the factory of Qt's own widgets, which the application
    // object installs.
    static const bool installed = [] {
        QAccessible::installFactory(StatusPanelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    panel->setProperty(kStatusPanel, true);
    panel->setAccessibleDescription(description);
    // Qt made and kept an interface when the panel's text was first set; the
    // next query makes the panel's own.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(panel)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

// A click moves the focus to the button, which finishes the editing of the
// mask field first; the button's shortcut does the same before it clicks.
class FocusOnShortcut : public QObject {
  public:
    explicit FocusOnShortcut(QWidget* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::Shortcut) {
            button_->setFocus(Qt::ShortcutFocusReason);
        }
        return false;
    }

  private:
    QWidget* button_;
};

template <class Handler>
void OnKeys(QWidget* widget, const QList<QKeySequence>& keys, Qt::ShortcutContext context,
            Handler handler) {
    auto* shortcut = new QShortcut(widget);
    shortcut->setKeys(keys);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, widget,
                     [handler] { toolkit::RunGuarded(handler); });
}

}  // namespace

void TF_Menu::SetUpAccessibility() {
    const AccessibleTexts& texts = InterfaceTextsFor(Settings.Sprache).accessible;

    Lbl_Maske->setBuddy(Edt_Maske);
    DirEdit->setAccessibleName(Text(texts.directory));
    DirEdit->Edit()->setAccessibleName(Text(texts.directory));
    DirEdit->Button()->setAccessibleName(Text(texts.chooseDirectory));
    DirEdit->SetDialogWaitNote(Text(InterfaceTextsFor(Settings.Sprache).resultMenu.dialogWaits));
    DirEdit->Button()->setToolTip(
        Text(texts.chooseDirectory) + QStringLiteral(" (") +
        QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText) + QLatin1Char(')'));
    LB_Ergebnisse->setAccessibleName(Text(texts.results));
    LB_Ergebnisse->setAccessibleDescription(Text(texts.resultsHint));
    Mem_Vorschau->setAccessibleName(Text(texts.fileInfo));
    MarkStatusPanel(Pan_ZahlSize, Text(texts.countSize));
    MarkStatusPanel(Pan_Zeit, Text(texts.time));
    MarkStatusPanel(Pan_ZeitText, Text(texts.timeText));

    Btn_Start->setShortcut(QKeySequence(Qt::Key_F5));
    new FocusOnShortcut(Btn_Start);
    Btn_Stop->setShortcut(QKeySequence(Qt::Key_Escape));
    Men_Hilfe->setShortcut(QKeySequence::HelpContents);
    // Spelt out: the standard Quit key is empty under some keyboard schemes.
    Men_Ende->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    SetUpResultKeys(*LB_Ergebnisse);
    TF_Menu* window = this;
    TDirectoryEdit* dirEdit = DirEdit;
    OnKeys(DirEdit->Edit(), {QKeySequence(Qt::ALT | Qt::Key_Down)}, Qt::WidgetShortcut,
           [dirEdit] { dirEdit->RunDialog(); });
    OnKeys(this, {QKeySequence(Qt::Key_F10)}, Qt::WindowShortcut,
           [window] { window->MainMenu()->setActiveAction(window->Men_Datei->menuAction()); });
}
