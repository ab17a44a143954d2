#include "results_list/result_list_box.h"

#include <QDrag>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "result_list_model.h"
#include "results_list/result_mime.h"

// Gives every row at least the scroll width, so the view scrolls over that
// width horizontally whatever the lines hold. With uniform item sizes only the
// first row is measured.
class ScrollWidthDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int width = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(qMax(size.width(), width));
        return size;
    }
};

ResultListBox::ResultListBox(QWidget* parent)
    : QListView(parent),
      model_(new ResultListModel(this)),
      delegate_(new ScrollWidthDelegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultListBox::SelectionChange);
    connect(this, &QAbstractItemView::doubleClicked, this, &ResultListBox::DblClick);
}

ResultListBox::~ResultListBox() = default;

void ResultListBox::Add(const QString& line) { model_->AddLine(line); }

void ResultListBox::Delete(int index) { model_->DeleteLine(index); }

void ResultListBox::Clear() {
    model_->Clear();
    // A reset already drops the selection; this also forgets the current row.
    setCurrentIndex(QModelIndex());
}

int ResultListBox::Count() const { return model_->Count(); }

QString ResultListBox::Line(int index) const { return model_->Line(index); }

QByteArray ResultListBox::NativePath(int index) const { return model_->NativePath(index); }

int ResultListBox::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void ResultListBox::SetItemIndex(int index) {
    if (index < 0) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(model_->index(index));
}

bool ResultListBox::Sorted() const { return model_->Sorted(); }

void ResultListBox::SetSorted(bool sorted) { model_->SetSorted(sorted); }

int ResultListBox::ScrollWidth() const { return delegate_->width; }

void ResultListBox::SetScrollWidth(int width) {
    if (delegate_->width == width) return;
    delegate_->width = width;
    scheduleDelayedItemsLayout();
}

void ResultListBox::BeginUpdate() { model_->BeginUpdate(); }

void ResultListBox::EndUpdate() { model_->EndUpdate(); }

ResultLines& ResultListBox::Lines() { return *model_; }

void ResultListBox::startDrag(Qt::DropActions supportedActions) {
    const int row = ItemIndex();
    if (row < 0) return;
    const QByteArray line = NativePath(row);
    if (!result_mime::NamesFile(line)) return;
    auto* drag = new QDrag(this);  // freed by Qt when the drag ends
    drag->setMimeData(result_mime::DragData(line).release());
    // Never a move: the file would vanish from under the list.
    drag->exec(supportedActions & (Qt::CopyAction | Qt::LinkAction), Qt::CopyAction);
}

void ResultListBox::mousePressEvent(QMouseEvent* event) {
    // A click in the empty area below the last line keeps the selected line,
    // as in a list box; the view would drop it.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ResultListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    // A list box reports a double click anywhere in it; the view reports
    // only those on a line (as doubleClicked).
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
        Q_EMIT DblClick();
    }
}
