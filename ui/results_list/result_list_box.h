#pragma once

// The results list: a list view over a compact model, with the operations of
// a desktop list box (add, delete line i, clear, count, line i, ItemIndex,
// Sorted, ScrollWidth, begin and end of update). Built for millions of lines:
// rows have one height, and lines added in update mode reach the view in one
// step when update mode ends. A line can be dragged out as its file.

#include <QByteArray>
#include <QListView>
#include <QString>

class ResultLines;
class ResultListModel;
class ScrollWidthDelegate;

class ResultListBox : public QListView {
    Q_OBJECT
  public:
    explicit ResultListBox(QWidget* parent = nullptr);
    ~ResultListBox() override;

    void Add(const QString& line);
    void Delete(int index);  // throws std::out_of_range outside 0 .. Count()-1
    // Removes every line, held-back ones included; no line is selected afterwards.
    void Clear();
    int Count() const;
    QString Line(int index) const;           // throws std::out_of_range
    QByteArray NativePath(int index) const;  // the line's path bytes; throws

    // The selected line, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // While sorted, every line stays at its place in the collation order;
    // switching it off keeps the current order (see ResultListModel).
    bool Sorted() const;
    void SetSorted(bool sorted);

    // The width, in pixels, the view scrolls over horizontally.
    int ScrollWidth() const;
    void SetScrollWidth(int width);

    void BeginUpdate();
    void EndUpdate();

    // The lines as the walker appends to them.
    ResultLines& Lines();
    ResultListModel& Model() const { return *model_; }

  Q_SIGNALS:
    void SelectionChange();
    // A double click on a line, or in the empty area below the last line.
    void DblClick();

  protected:
    // Drags the selected line out as its file (see result_mime.h); a line
    // that names no file starts no drag.
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    ResultListModel* model_;
    ScrollWidthDelegate* delegate_;
};
