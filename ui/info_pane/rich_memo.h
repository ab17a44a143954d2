#pragma once

// The rich-text operations the information pane is written against, over a
// QTextEdit that someone else owns. Positions count characters of the pane's
// plain text, each line end counting one.
//
// Every text handed in is inserted as plain text: nothing in it is ever read
// as markup, so a file named "<b>x</b>.txt" shows exactly that.

#include <QColor>
#include <QString>
#include <QTextCharFormat>

class QTextEdit;

struct TFontParams {
    QString name;
    double size = 0;  // points
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

class RichMemo {
  public:
    // `edit` must outlive this object.
    explicit RichMemo(QTextEdit* edit);

    // The fixed settings of the pane: read-only, no word wrap, scroll bars only
    // when needed, the selection visible without focus, a monospaced font
    // (MonospaceFont) 13 pixels high.
    static void Configure(QTextEdit* edit);

    void Clear();
    // Appends one line at the end in the attributes in force there. Characters
    // that would break the line (CR, LF, U+2028, U+2029) become U+FFFD, so one
    // call always makes exactly one line.
    void AppendLine(const QString& text);

    TFontParams GetTextAttributes(int position) const;
    // On a range that reaches the end of the pane the attributes also apply to
    // whatever is appended afterwards.
    void SetTextAttributes(int start, int length, const TFontParams& params);
    // Left or centred, for every paragraph the range touches; paragraphs
    // appended later take the alignment of the last one.
    void SetParaAlignment(int start, int length, Qt::Alignment alignment);

  private:
    int EndPosition() const;
    void LayOutAtVisibleWidth();

    QTextEdit* edit_;
    // What text appended at the end takes on.
    QTextCharFormat endFormat_;
    bool empty_ = true;
};
