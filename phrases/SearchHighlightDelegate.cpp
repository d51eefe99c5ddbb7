/*
 * Paints list items, handing any item without match positions to the base painter. For the others,
 * the style draws the background, selection and decoration with the text blanked out. The text is
 * then laid out in a QTextDocument, formatted character by character, and drawn over the style's
 * text rectangle.
 */
#include "phrases/SearchHighlightDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

void SearchHighlightDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QList<int> positions = index.data(PositionsRole).value<QList<int>>();
    if (positions.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The text is cleared so the style draws the row without it; the formatted text is drawn on
    // top below.
    item.text.clear();
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    // The text laid out by a document, with the matched characters formatted one by one, so no
    // character of the line is ever read as markup.
    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(0);
    document.setPlainText(text);
    QTextCharFormat matched;
    matched.setFontWeight(QFont::Bold);
    matched.setForeground(item.palette.color(QPalette::Link));
    for (int position : positions) {
        // Offsets outside the text are skipped.
        if (position < 0 || position >= text.size())
            continue;
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        // A high surrogate starts a two-unit character, so both units are formatted; for example,
        // such a character at offset 3 covers offsets 3 to 5.
        cursor.setPosition(position + (text[position].isHighSurrogate() ? 2 : 1), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(matched);
    }
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    // The document is centred vertically in the text rectangle: a 20-pixel area with a 14-pixel
    // document starts 3 pixels down.
    painter->translate(area.left(), area.top() + (area.height() - document.size().height()) / 2);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = item.palette;
    // On a selected row the plain text takes the highlighted-text colour, while the matched
    // characters keep the link colour set above.
    if (item.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
    context.clip = QRectF(0, 0, area.width(), area.height());
    // The clip keeps a line longer than the area from spilling over the neighbouring items.
    painter->setClipRect(context.clip);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}
