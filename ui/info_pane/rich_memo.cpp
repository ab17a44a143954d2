/*
 * Writes plain lines into a QTextEdit and keeps the format for the next one itself. AppendLine
 * inserts at the end in endFormat_, and SetTextAttributes replaces that format whenever its range
 * reaches the end, so a caller can format an empty pane before its text exists. Alignment has no
 * such member: it lives in the paragraph, and each new paragraph inherits it from the one before.
 */
#include "info_pane/rich_memo.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "one_line.h"
#include "widgets/monospace_font.h"

namespace {

QTextCharFormat ToCharFormat(const TFontParams& params) {
    QTextCharFormat format;
    format.setFontFamilies({params.name});
    format.setFontPointSize(params.size);
    format.setForeground(params.color);
    format.setFontWeight(params.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(params.italic);
    format.setFontUnderline(params.underline);
    format.setFontStrikeOut(params.strikeOut);
    return format;
}

}  // namespace

RichMemo::RichMemo(QTextEdit* edit) : edit_(edit) {}

void RichMemo::Configure(QTextEdit* edit) {
    edit->setReadOnly(true);
    edit->setAcceptRichText(false);
    edit->setUndoRedoEnabled(false);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = edit->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    edit->setPalette(palette);
    edit->setFont(MonospaceFont(13));
}

// characterCount includes the separator that closes the last paragraph, so an empty pane ends at 0
// and "a", line end, "b" at 3.
int RichMemo::EndPosition() const { return edit_->document()->characterCount() - 1; }

void RichMemo::Clear() {
    edit_->clear();
    endFormat_ = QTextCharFormat();
    empty_ = true;
}

void RichMemo::AppendLine(const QString& text) {
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    // A cleared document already has one empty paragraph, which the first line fills. The flag is
    // needed because the text cannot tell: after appending an empty line the document still looks
    // empty, yet the next line must start a new paragraph.
    if (!empty_) cursor.insertBlock();
    // insertText would start a new paragraph at a line break in `text`.
    cursor.insertText(OneLine(text), endFormat_);
    empty_ = false;
}

TFontParams RichMemo::GetTextAttributes(int position) const {
    QTextCharFormat format = endFormat_;
    const QTextDocument* document = edit_->document();
    // A position outside the text, including 0 in an empty pane, is answered with endFormat_.
    if (position >= 0 && position < EndPosition()) {
        const QTextBlock block = document->findBlock(position);
        bool found = false;
        for (auto it = block.begin(); !it.atEnd() && !found; ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.contains(position)) {
                format = fragment.charFormat();
                found = true;
            }
        }
        // Otherwise the position is the line end, which belongs to the next block.
        if (!found) format = block.next().charFormat();
    }
    const QFont font = format.font().resolve(document->defaultFont());
    TFontParams params;
    params.name = font.family();
    // A font set in pixels reports no point size, so it is converted: 13 pixels at 96 dpi give 13
    // * 72 / 96 = 9.75 points.
    params.size = font.pointSizeF() > 0
                      ? font.pointSizeF()
                      : font.pixelSize() * 72.0 / std::max(1, edit_->logicalDpiY());
    params.color = format.hasProperty(QTextFormat::ForegroundBrush)
                       ? format.foreground().color()
                       : edit_->palette().color(QPalette::Text);
    params.bold = font.bold();
    params.italic = font.italic();
    params.underline = font.underline();
    params.strikeOut = font.strikeOut();
    return params;
}

void RichMemo::SetTextAttributes(int start, int length, const TFontParams& params) {
    const int end = EndPosition();
    // Computed in 64 bits so that start + length cannot overflow. With the end at 6, start 5 and
    // length 1000 give from 5 and to 6: one position is formatted, and as 1005 >= 6 the format
    // also becomes endFormat_. A range that stops short of the end leaves endFormat_ alone.
    const qint64 from = std::clamp<qint64>(start, 0, end);
    const qint64 to = std::clamp<qint64>(qint64(start) + length, from, end);
    const QTextCharFormat format = ToCharFormat(params);
    if (to > from) {
        QTextCursor cursor(edit_->document());
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    if (qint64(start) + length >= end) endFormat_ = format;
}

void RichMemo::SetParaAlignment(int start, int length, Qt::Alignment alignment) {
    const int end = EndPosition();
    const qint64 from = std::clamp<qint64>(start, 0, end);
    const qint64 to = std::clamp<qint64>(qint64(start) + length, from, end);
    // An empty range is not skipped here: the cursor still stands in a paragraph, and aligning
    // that one is how an empty pane gets centred before its heading arrives.
    QTextCursor cursor(edit_->document());
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
    if ((alignment & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) LayOutAtVisibleWidth();
}

// Without word wrap QTextEdit lays the text out at width 0 unless the pane
// held an aligned paragraph when it was last resized, so a centred line would
// stand at the left edge until the next resize. An aligned paragraph gets the
// visible width at once; later resizes keep it, as the pane now holds one.
void RichMemo::LayOutAtVisibleWidth() {
    QTextDocument* document = edit_->document();
    const qreal width = edit_->viewport()->width();
    // A height of -1 sets no page height, so the text is not split into pages.
    if (document->pageSize().width() != width) document->setPageSize(QSizeF(width, -1));
}
