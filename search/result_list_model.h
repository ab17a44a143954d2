#pragma once

// The lines of the results list as a list model over a compact store, built
// to hold millions of lines. Each line keeps its native path bytes; the text a
// view shows is decoded only for the rows it paints.
//
// Update mode: lines added between BeginUpdate and EndUpdate are held back from
// the view and inserted in one step when update mode ends (row insertions at
// every event round would make a long search quadratic in the view). The list
// operations (Count, Line, NativePath, DeleteLine) see every line, the held-back
// ones included; only rowCount, what the view sees, leaves them out until then.
//
// Sorted mode: while it is on, the lines stay in the order of ResultOrder and
// every line added goes to its sorted place (held-back lines when update mode
// ends). Reordering moves the selection with its line and reports a layout
// change, never a reset, so no selection change is reported. Switching it off
// keeps the current order; later lines are appended at the end again.

#include <QAbstractListModel>
#include <QByteArray>
#include <QString>
#include <string_view>

#include "result_lines.h"
#include "result_sort.h"
#include "result_store.h"

class ResultListModel : public QAbstractListModel, public ResultLines {
    Q_OBJECT

  public:
    explicit ResultListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Every line can be dragged; the view decides what a drag carries.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Update mode; pairs may nest, the outermost EndUpdate shows the lines.
    void BeginUpdate() override;
    void EndUpdate() override;
    // Removes every line, held-back ones included, and gives the memory back.
    void Clear() override;
    // A line from native path bytes, shown decoded as UTF-8.
    void Append(std::string_view nativePath) override;

    // A line from text (stored as its UTF-8 bytes).
    void AddLine(const QString& text);
    // Line `index` out of range throws std::out_of_range.
    void DeleteLine(int index);
    int Count() const;
    QString Line(int index) const;
    QByteArray NativePath(int index) const;
    // Every line, the held-back ones included, as a snapshot another thread
    // may read (ResultStore::Copy).
    ResultStore CopyOfLines() const { return store_.Copy(); }

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

  private:
    std::size_t CheckedIndex(int index) const;
    void ShowHeldBackLines();
    // Puts the shown rows in the order `order` (see ResultStore::Permute).
    void Reorder(const std::vector<std::uint32_t>& order);

    ResultStore store_;
    // Lines [0, shownRows_) are rows of the model; the rest are held back.
    int shownRows_ = 0;
    int updateDepth_ = 0;
    bool sorted_ = false;
    ResultOrder order_;
};
