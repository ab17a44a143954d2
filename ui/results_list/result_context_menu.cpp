#include "results_list/result_context_menu.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <utility>

#include "desktop/desktop_apps.h"
#include "desktop/desktop_trash.h"
#include "desktop/file_manager.h"
#include "file_name_text.h"
#include "file_system_questions.h"
#include "platform/file_info.h"
#include "results_list/result_list_box.h"
#include "results_list/result_list_save.h"
#include "results_list/result_mime.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "windows/open_with_dialog.h"

namespace {

using result_mime::Part;

bool Exists(const QByteArray& path) { return file_info::Exists(file_manager::AbsolutePath(path)); }

bool IsCtrlEnter(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool IsMenuKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// Owned by the list; watches the list for the keys and its viewport for
// right clicks.
//
// Open, Open with… and Move to Trash read the file; each asks through a
// question slot off this thread, so a file on a mount that does not answer
// (a hung share) never holds the window. One that answers within the
// patience acts at once, as if asked here; meanwhile the list shows a busy
// cursor. A newer Open (or Open with…) supersedes one still unanswered; every
// Trash and every save has slots of its own, so one that waits never holds
// another.
class ResultListActions : public QObject {
  public:
    ResultListActions(ResultListBox* list, QTextEdit* pane, const InterfaceTexts& language)
        : QObject(list),
          list_(list),
          pane_(pane),
          language_(language),
          texts_(language.resultMenu),
          openCheck_(new fs_questions::QuestionSlot(this)),
          typeLookup_(new fs_questions::QuestionSlot(this)) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) {
            const auto* request = static_cast<QContextMenuEvent*>(event);
            if (watched == list_->viewport() && request->reason() == QContextMenuEvent::Mouse) {
                toolkit::RunGuarded([this, request] { MenuAtMouse(request->pos()); });
            } else {
                toolkit::RunGuarded([this] { MenuForSelection(); });
            }
            return true;
        }
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            toolkit::RunGuarded([this] {
                if (const QByteArray line = SelectedLine(); !line.isEmpty()) Copy(line, Part::Path);
            });
        } else if (IsCtrlEnter(*key)) {
            toolkit::RunGuarded([this] {
                if (const QByteArray line = SelectedLine(); !line.isEmpty()) Open(line);
            });
        } else if (IsMenuKey(*key)) {
            toolkit::RunGuarded([this] { MenuForSelection(); });
        } else {
            return false;
        }
        return true;
    }

  private:
    // The selected line when it names a file; else empty.
    QByteArray SelectedLine() const {
        const int row = list_->ItemIndex();
        if (row < 0) return {};
        QByteArray line = list_->NativePath(row);
        return result_mime::NamesFile(line) ? line : QByteArray();
    }

    void MenuAtMouse(const QPoint& viewportPos) {
        const QModelIndex index = list_->indexAt(viewportPos);
        // The line becomes the selection first, so the pane shows what the
        // menu acts on.
        if (index.isValid()) list_->SetItemIndex(index.row());
        const QByteArray line = index.isValid() ? SelectedLine() : QByteArray();
        ShowMenu(line, list_->viewport()->mapToGlobal(viewportPos));
    }

    void MenuForSelection() {
        const int row = list_->ItemIndex();
        QPoint at(0, 0);
        if (row >= 0) {
            const QRect rect = list_->visualRect(list_->model()->index(row, 0));
            if (list_->viewport()->rect().intersects(rect)) at = rect.bottomLeft();
        }
        ShowMenu(SelectedLine(), list_->viewport()->mapToGlobal(at));
    }

    // `line` is empty for a separator line or no line: then only the list
    // can be saved. The menu holds a copy of the line, so what it acts on
    // stays the same whatever the list does while it is open.
    void ShowMenu(const QByteArray& line, const QPoint& globalPos) {
        auto* menu = new QMenu(list_);
        menu->setObjectName(QStringLiteral("resultContextMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (!line.isEmpty()) {
            QAction* open = AddItem(menu, "resultOpen", texts_.open, [this, line] { Open(line); });
            menu->setDefaultAction(open);
            AddItem(menu, "resultOpenWith", texts_.openWith, [this, line] { OpenWithType(line); });
            AddItem(menu, "resultShowInFileManager", texts_.showInFileManager,
                    [this, line] { file_manager::ShowItem(line, language_); });
            AddItem(menu, "resultProperties", texts_.properties,
                    [this, line] { ShowProperties(line); });
            menu->addSeparator();
            AddItem(menu, "resultCopyPath", texts_.copyPath,
                    [this, line] { Copy(line, Part::Path); });
            AddItem(menu, "resultCopyName", texts_.copyName,
                    [this, line] { Copy(line, Part::Name); });
            AddItem(menu, "resultCopyFolder", texts_.copyFolder,
                    [this, line] { Copy(line, Part::Folder); });
            AddItem(menu, "resultCopyFile", texts_.copyFile, [line] {
                QGuiApplication::clipboard()->setMimeData(
                    result_mime::FileClipboardData(line).release());
            });
            menu->addSeparator();
            AddItem(menu, "resultMoveToTrash", texts_.moveToTrash, [this, line] { Trash(line); });
            menu->addSeparator();
        }
        AddItem(menu, "resultSaveList", texts_.saveList, [this] { Save(ListFormat::Paths); });
        AddItem(menu, "resultSaveDetails", texts_.saveDetails,
                [this] { Save(ListFormat::Details); });
        menu->popup(globalPos, menu->defaultAction());
    }

    template <class Handler>
    QAction* AddItem(QMenu* menu, const char* name, const char* text, Handler handler) {
        QAction* item = menu->addAction(QString::fromUtf8(text));
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, [handler] { toolkit::RunGuarded(handler); });
        return item;
    }

    void Open(const QByteArray& line) {
        Ask<bool>(
            *openCheck_, line, [line] { return Exists(line); },
            [this, line](bool exists) { OpenChecked(line, exists); });
    }

    void OpenWithType(const QByteArray& line) {
        Ask<QByteArray>(
            *typeLookup_, line, [line] { return MimeTypeOf(line); },
            [this, line](const QByteArray& mimeType) {
                OpenWith(list_->window(), line, mimeType, texts_);
            });
    }

    // Asks `question` through `slot`; `then` runs with the answer, guarded,
    // once the busy cursor shows what still waits.
    template <class T>
    void Ask(fs_questions::QuestionSlot& slot, const QByteArray& line, std::function<T()> question,
             std::function<void(const T&)> then) {
        slot.Ask<T>(line, std::move(question), [this, then = std::move(then)](T answer) {
            ShowWaiting();
            toolkit::RunGuarded([&] { then(answer); });
        });
        ShowWaiting();
    }

    void Save(ListFormat format) {
        SaveResultList(list_->window(), *list_, texts_, format, *this, [this] { ShowWaiting(); });
    }

    // Busy while any question of this object waits.
    void ShowWaiting() {
        const auto slots = findChildren<fs_questions::QuestionSlot*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(slots.begin(), slots.end(), [](auto* slot) { return slot->Waiting(); })) {
            list_->viewport()->setCursor(Qt::BusyCursor);
        } else {
            list_->viewport()->unsetCursor();
        }
    }

    void OpenChecked(const QByteArray& line, bool exists) const {
        if (!exists) {
            toolkit::MessageBox(QString::fromUtf8(texts_.fileMissing) + QLatin1Char('\n') +
                                FileNameText(line));
            return;
        }
        file_manager::OpenItem(line, language_);
    }

    void ShowProperties(const QByteArray& line) const {
        // The list may be gone when a late error reply comes.
        const QPointer<ResultListBox> list(list_);
        const QString message =
            QString::fromUtf8(texts_.noProperties) + QLatin1Char('\n') + FileNameText(line);
        file_manager::ShowProperties(line, [list, message] {
            if (list) toolkit::RunGuarded([&message] { toolkit::MessageBox(message); });
        });
    }

    // A second Trash of a line whose trash still waits adds nothing.
    void Trash(const QByteArray& line) {
        if (trashing_.contains(line)) return;
        trashing_.insert(line);
        // Owned by this object until its answer has come.
        auto* slot = new fs_questions::QuestionSlot(this);
        Ask<QString>(
            *slot, line, [line] { return MoveToTrash(line); },
            [this, slot, line](const QString& reason) {
                slot->deleteLater();
                trashing_.remove(line);
                ShowWaiting();
                Trashed(line, reason);
            });
    }

    void Trashed(const QByteArray& line, const QString& reason) {
        if (!reason.isEmpty()) {
            toolkit::MessageBox(QString::fromUtf8(texts_.trashFailed) + QLatin1Char('\n') +
                                FileNameText(line) + QLatin1Char('\n') + reason);
            return;
        }
        // The pane shows the selected line's file.
        const int selected = list_->ItemIndex();
        bool paneShowedIt = false;
        for (int row = list_->Count() - 1; row >= 0; --row) {
            if (list_->NativePath(row) != line) continue;
            paneShowedIt = paneShowedIt || row == selected;
            list_->Delete(row);
        }
        if (!paneShowedIt) return;
        list_->SetItemIndex(-1);
        pane_->clear();
    }

    static void Copy(const QByteArray& line, Part part) {
        QGuiApplication::clipboard()->setMimeData(result_mime::ClipboardData(line, part).release());
    }

    ResultListBox* list_;
    QTextEdit* pane_;
    const InterfaceTexts& language_;
    const ResultMenuTexts& texts_;
    fs_questions::QuestionSlot* openCheck_;
    fs_questions::QuestionSlot* typeLookup_;
    QSet<QByteArray> trashing_;  // lines whose trash has not answered yet
};

}  // namespace

void SetUpResultMenu(ResultListBox& list, QTextEdit& pane, const InterfaceTexts& language) {
    new ResultListActions(&list, &pane, language);
}
