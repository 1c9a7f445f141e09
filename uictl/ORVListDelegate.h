// ORVListDelegate: paints the cells of an ORVListCtrl with its grid, tint and alignment.
#pragma once

#include <QStyledItemDelegate>

class ORVListCtrl;

// Every cell of a row is painted the same way, so a row comes out as one
// band: background, current-column tint, grid line, image, aligned text.
class ORVListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ORVListDelegate(ORVListCtrl* list);
    ~ORVListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ORVListCtrl* list;
};
