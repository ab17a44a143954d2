/*
 * Presents the lines of a result store to Qt views as a flat list, wrapping each change to the
 * shown rows in the begin/end calls or layout signals that views rely on. The store may run ahead
 * of the view: its first shownRows_ lines are rows, and later ones wait until the outermost
 * EndUpdate announces them. Additions pass through Append, while sorting and merging compute an
 * order that Reorder applies to store and persistent indexes together.
 */
#include "result_list_model.h"

#include <stdexcept>
#include <string>

#include "one_line.h"

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // A row is one line of one height: a line break in a name would cut it.
    return OneLine(store_.TextAt(static_cast<std::size_t>(index.row())));
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

void ResultListModel::BeginUpdate() { ++updateDepth_; }

// An unmatched call is ignored, so the depth never drops below zero.
void ResultListModel::EndUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) ShowHeldBackLines();
}

// The update depth is left alone: lines added after a Clear inside an update are still held back.
void ResultListModel::Clear() {
    beginResetModel();
    store_.Clear();
    shownRows_ = 0;
    endResetModel();
}

void ResultListModel::Append(std::string_view nativePath) {
    if (updateDepth_ > 0) {
        store_.Append(nativePath);
        return;
    }
    // Outside update mode no line is held back, so the search over the whole store yields a valid
    // row. A line that compares equal to existing ones goes behind them.
    if (sorted_) {
        const auto place = static_cast<int>(order_.Place(store_, store_.Count(), nativePath));
        beginInsertRows({}, place, place);
        store_.Insert(static_cast<std::size_t>(place), nativePath);
        ++shownRows_;
        endInsertRows();
        return;
    }
    beginInsertRows({}, shownRows_, shownRows_);
    store_.Append(nativePath);
    ++shownRows_;
    endInsertRows();
}

void ResultListModel::AddLine(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void ResultListModel::DeleteLine(int index) {
    // Checked before beginRemoveRows, so that a throw cannot leave a removal announced but not
    // ended.
    const std::size_t checked = CheckedIndex(index);
    // The view was never told of a held-back line, so it goes without a signal and shownRows_
    // stays.
    if (index >= shownRows_) {
        store_.Remove(checked);
        return;
    }
    beginRemoveRows({}, index, index);
    store_.Remove(checked);
    --shownRows_;
    endRemoveRows();
}

int ResultListModel::Count() const { return static_cast<int>(store_.Count()); }

QString ResultListModel::Line(int index) const { return store_.TextAt(CheckedIndex(index)); }

// The returned array is a copy of the bytes, so it stays valid when the store changes later.
QByteArray ResultListModel::NativePath(int index) const {
    const std::string_view bytes = store_.BytesAt(CheckedIndex(index));
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

std::size_t ResultListModel::CheckedIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("List index (" + std::to_string(index) + ") out of bounds");
    }
    return static_cast<std::size_t>(index);
}

void ResultListModel::ShowHeldBackLines() {
    const int total = Count();
    if (total == shownRows_) return;
    const int sortedRows = shownRows_;
    beginInsertRows({}, shownRows_, total - 1);
    shownRows_ = total;
    endInsertRows();
    if (sorted_) {
        Reorder(order_.Merged(store_, static_cast<std::size_t>(sortedRows),
                              static_cast<std::size_t>(total)));
    }
}

void ResultListModel::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    sorted_ = sorted;
    // Held-back lines are not rows yet; they are merged in when they are shown.
    if (sorted_) Reorder(order_.Sorted(store_, static_cast<std::size_t>(shownRows_)));
}

void ResultListModel::Reorder(const std::vector<std::uint32_t>& order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current row are persistent indexes: they move with
    // their lines, and no selection change is reported.
    const QModelIndexList persistent = persistentIndexList();
    if (!persistent.isEmpty()) {
        // `order` gives the old row for each new one; this is its inverse. For order {2, 0, 1},
        // newRow is {1, 2, 0}: a selected row 0 moves to row 1.
        std::vector<int> newRow(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) newRow[order[i]] = static_cast<int>(i);
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& old : persistent) {
            const auto row = static_cast<std::size_t>(old.row());
            moved.append(row < order.size() ? index(newRow[row]) : old);
        }
        changePersistentIndexList(persistent, moved);
    }
    store_.Permute(order);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
