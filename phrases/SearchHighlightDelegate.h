#pragma once
#include <QStyledItemDelegate>

// Paints a list item's text with the characters a search matched in bold and in the highlight
// colour. The item holds the UTF-16 offsets of those characters as a QList<int> under
// SearchHighlightDelegate::PositionsRole; an item without them is painted plainly.
class SearchHighlightDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int PositionsRole = Qt::UserRole + 7;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
