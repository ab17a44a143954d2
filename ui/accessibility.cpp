#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

#include "directory_edit.h"
#include "result_list_box.h"
#include "toolkit.h"
#include "u_global.h"
#include "u_menu.h"

namespace {

const char kStatusPanel[] = "statusPanel";

struct Texts {
    const char* verzeichnis;
    const char* verzeichnisWaehlen;
    const char* ergebnisse;
    const char* ergebnisseHinweis;
    const char* dateiInfo;
    const char* zahlSize;
    const char* zeit;
    const char* zeitText;
};

constexpr Texts kDeutsch{"Verzeichnis",
                         "Verzeichnis wählen",
                         "Gefundene Dateien",
                         "Eingabetaste zeigt die Datei im Dateimanager, Strg+Eingabetaste öffnet "
                         "sie, Strg+C kopiert ihren Pfad, die Menütaste öffnet das Kontextmenü",
                         "Datei-Info",
                         "Anzahl und Größe",
                         "Suchdauer",
                         "Zeitformat"};
constexpr Texts kEnglish{"Directory",
                         "Choose directory",
                         "Files found",
                         "Enter shows the file in the file manager, Ctrl+Enter opens it, Ctrl+C "
                         "copies its path, the Menu key opens the context menu",
                         "File info",
                         "Count and size",
                         "Search time",
                         "Time format"};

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

// As in a desktop list box, while no line is selected the first Up or Down
// selects the line with the focus mark (the first line, once the list has
// the focus) instead of moving past it.
class ArrowSelectsFocusedLine : public QObject {
  public:
    explicit ArrowSelectsFocusedLine(ResultListBox* list) : QObject(list), list_(list) {
        list->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        if (!arrow || key->modifiers() != Qt::NoModifier || list_->ItemIndex() >= 0 ||
            !list_->currentIndex().isValid()) {
            return false;
        }
        list_->SetItemIndex(list_->currentIndex().row());
        return true;
    }

  private:
    ResultListBox* list_;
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

void BarrierefreiEinrichten(TF_Menu& form) {
    const Texts& texts = Einstellungen.Sprache == QLatin1String("DEU") ? kDeutsch : kEnglish;

    form.Lbl_Maske->setBuddy(form.Edt_Maske);
    form.DirEdit->setAccessibleName(Text(texts.verzeichnis));
    form.DirEdit->Edit()->setAccessibleName(Text(texts.verzeichnis));
    form.DirEdit->Button()->setAccessibleName(Text(texts.verzeichnisWaehlen));
    form.DirEdit->Button()->setToolTip(
        Text(texts.verzeichnisWaehlen) + QStringLiteral(" (") +
        QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText) + QLatin1Char(')'));
    form.LB_Ergebnisse->setAccessibleName(Text(texts.ergebnisse));
    form.LB_Ergebnisse->setAccessibleDescription(Text(texts.ergebnisseHinweis));
    form.Mem_Vorschau->setAccessibleName(Text(texts.dateiInfo));
    MarkStatusPanel(form.Pan_ZahlSize, Text(texts.zahlSize));
    MarkStatusPanel(form.Pan_Zeit, Text(texts.zeit));
    MarkStatusPanel(form.Pan_ZeitText, Text(texts.zeitText));

    form.Btn_Start->setShortcut(QKeySequence(Qt::Key_F5));
    new FocusOnShortcut(form.Btn_Start);
    form.Btn_Stop->setShortcut(QKeySequence(Qt::Key_Escape));
    form.Men_Hilfe->setShortcut(QKeySequence::HelpContents);
    // Spelt out: the standard Quit key is empty under some keyboard schemes.
    form.Men_Ende->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    new ArrowSelectsFocusedLine(form.LB_Ergebnisse);
    TF_Menu* window = &form;
    OnKeys(form.LB_Ergebnisse, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
           Qt::WidgetShortcut, [window] { window->LB_ErgebnisseDblClick(); });
    TDirectoryEdit* dirEdit = form.DirEdit;
    OnKeys(form.DirEdit->Edit(), {QKeySequence(Qt::ALT | Qt::Key_Down)}, Qt::WidgetShortcut,
           [dirEdit] { dirEdit->RunDialog(); });
    OnKeys(&form, {QKeySequence(Qt::Key_F10)}, Qt::WindowShortcut,
           [window] { window->MainMenu()->setActiveAction(window->Men_Datei->menuAction()); });
}
