/*
 * Adds key handling through two objects the list owns: an event filter that sees Up and Down
 * before the view does, and a shortcut that turns Enter into DblClick.
 */
#include "results_list/result_list_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>

#include "results_list/result_list_box.h"
#include "toolkit.h"

namespace {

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
        // With row 0 current but unselected, Down selects row 0; a selected line, a modifier or no
        // current row leaves the key to the view.
        if (!arrow || key->modifiers() != Qt::NoModifier || list_->ItemIndex() >= 0 ||
            !list_->currentIndex().isValid()) {
            return false;
        }
        list_->SetItemIndex(list_->currentIndex().row());
        // Swallows the key; otherwise the view would also move on, to row 1 in that case.
        return true;
    }

  private:
    ResultListBox* list_;
};

}  // namespace

void SetUpResultKeys(ResultListBox& list) {
    new ArrowSelectsFocusedLine(&list);
    auto* enter = new QShortcut(&list);
    enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Fires only while the list itself has the focus, so Enter in other widgets stays theirs.
    enter->setContext(Qt::WidgetShortcut);
    ResultListBox* target = &list;
    QObject::connect(enter, &QShortcut::activated, &list,
                     [target] { toolkit::RunGuarded([target] { Q_EMIT target->DblClick(); }); });
}
