// ORVListDelegate: the row painting of the report lists and the grid.
#include "ORVListDelegate.h"

#include "ORVListCtrl.h"

#include <QPainter>

// The list is also the QObject parent, so it deletes the delegate and the stored pointer needs no
// ownership.
ORVListDelegate::ORVListDelegate(ORVListCtrl* owner) : QStyledItemDelegate(owner), list(owner) {}

ORVListDelegate::~ORVListDelegate() = default;

// Draws the whole cell itself without the base class, from the back forwards: each layer covers
// the one before, so fills must precede grid lines, image and text.
void ORVListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QRect cell = option.rect;
    if (cell.width() <= 0 || cell.height() <= 0) return;
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const int column = index.column();

    // Pen, font and clip all change below; restoring them keeps this cell's clip from cutting off
    // the next one.
    painter->save();
    painter->fillRect(cell, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    // A selected row skips the tint, which would paint over its highlight.
    if (!selected && column == list->GetCurrentColumn())
        painter->fillRect(cell, ORVListCtrl::CurrentColumnTint(palette));
    if (list->HasGridLines()) {
        // Right and bottom edges only: neighbouring cells share a single line.
        painter->setPen(ORVListCtrl::GridColour(palette));
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }

    // Image space is kept in column 0 only, but the text drop applies to every column once images
    // are on, so the texts of a row stay level.
    const bool images = list->HasImageList();
    const bool imageSpace = images && column == 0;
    if (imageSpace) {
        QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        // A row without an icon still keeps the space reserved.
        if (!icon.isNull()) {
            QRect place(cell.left() + ORVListCtrl::kImageLeft, cell.top() + ORVListCtrl::kImageTop,
                        16, 16);
            icon.paint(painter, place, Qt::AlignCenter,
                       selected ? QIcon::Selected
                                : (option.state & QStyle::State_Enabled ? QIcon::Normal
                                                                        : QIcon::Disabled));
        }
    }

    QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const ListColumnInfo* info = list->GetColumnInfo(column);
        const long format = info ? info->format : kColumnLeft;
        QFontMetrics metrics(option.font);
        // Shortened texts get an ellipsis; the tip shows them whole.
        int room = ORVListCtrl::TextRoom(cell.width(), imageSpace);
        QString shown = metrics.elidedText(text, Qt::ElideRight, qMax(room, 0));
        // Measures the shortened text, not the original, so right and centre alignment fit what is
        // really drawn.
        QRect place = ORVListCtrl::CellTextRect(cell, metrics.horizontalAdvance(shown), format,
                                                imageSpace, images);
        // Even an ellipsis can be wider than a narrow cell and would run into its neighbour.
        painter->setClipRect(cell);
        painter->setFont(option.font);
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter->restore();
}

// With images on the height is at least 16 + 2 = 18: a base height of 15 grows to 18, while 22
// stays.
QSize ORVListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for a 16 px image 1 px from the top, whether or not this row has one.
    if (list->HasImageList()) size.setHeight(qMax(size.height(), 16 + 2 * ORVListCtrl::kImageTop));
    return size;
}
