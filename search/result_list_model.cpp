#include "result_list_model.h"

#include <stdexcept>
#include <string>

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    return store_.TextAt(static_cast<std::size_t>(index.row()));
}

void ResultListModel::BeginUpdate() { ++updateDepth_; }

void ResultListModel::EndUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) ShowHeldBackLines();
}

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
    const std::size_t checked = CheckedIndex(index);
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
    beginInsertRows({}, shownRows_, total - 1);
    shownRows_ = total;
    endInsertRows();
}
