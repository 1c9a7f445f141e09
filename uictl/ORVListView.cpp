// ORVListView: sorting and the signals of the list windows.
#include "ORVListView.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <optional>

namespace {

// The number a figure starts with, digit grouping commas skipped.
std::optional<double> LeadingNumber(const QString& text) {
    // Collects just the characters of the number and stops at the first that cannot belong to it:
    // "1,536" gives 1536, "1.5K" gives 1.5 and "01:02:05" gives 1.
    QString digits;
    int i = 0;
    const int length = static_cast<int>(text.size());
    while (i < length && text[i].isSpace())
        ++i;
    if (i < length && (text[i] == u'-' || text[i] == u'+')) digits += text[i++];
    bool any = false;
    bool point = false;
    for (; i < length; ++i) {
        QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            any = true;
        } else if (c == u',' && any && !point) {
            continue;
        } else if (c == u'.' && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is not a number.
    if (!any) return std::nullopt;
    bool ok = false;
    double value = digits.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

// Qt reports clicks by item; the handlers turn that into row numbers. The custom menu policy is
// what makes Qt send the context menu request as a signal.
ORVListView::ORVListView(QWidget* parent) : ORVListCtrl(parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ORVListView::OnContextMenu);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        emit rowClicked(indexOfTopLevelItem(item), column);
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        emit rowDoubleClicked(indexOfTopLevelItem(item), column);
    });
}

ORVListView::~ORVListView() = default;

// The base call must come first, as the indicator and the sort read the column and direction it
// sets. The indicator is set here too so that it shows with automatic sorting off.
void ORVListView::ColumnClicked(int column) {
    ORVListCtrl::ColumnClicked(column);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(GetCurrentColumn(),
                               IsSortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (autosort) SortByColumn(GetCurrentColumn(), IsSortDescending());
}

// Right-aligned "9" comes before "10", where plain text order would reverse them. Equal numbers
// fall through to the text, so "01:02:05" still precedes "01:59:00".
int ORVListView::CompareCells(const QString& a, const QString& b, long format) {
    if (format == kColumnRight) {
        std::optional<double> left = LeadingNumber(a);
        std::optional<double> right = LeadingNumber(b);
        if (left && right && *left != *right) return *left < *right ? -1 : 1;
        // A cell without a figure (empty, "N/A") sorts before the figures.
        if (left.has_value() != right.has_value()) return left ? 1 : -1;
    }
    return a.compare(b, Qt::CaseInsensitive);
}

void ORVListView::SortByColumn(int column, bool descending) {
    if (column < 0 || column >= columnCount()) return;
    const ListColumnInfo* info = GetColumnInfo(column);
    const long format = info ? info->format : kColumnLeft;
    // Descending turns the test round instead of reversing the result, so equal rows keep their
    // previous order either way.
    Reorder([=](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        int order = CompareCells(a->text(column), b->text(column), format);
        return descending ? order > 0 : order < 0;
    });
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Without a compare function the order stays as it is. The header's sort indicator is not touched,
// since this order belongs to no column.
void ORVListView::SortItems(const std::function<int(quintptr, quintptr)>& compare,
                            bool descending) {
    if (!compare) return;
    Reorder([&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        int order = compare(a->data(0, kItemDataRole).value<quintptr>(),
                            b->data(0, kItemDataRole).value<quintptr>());
        return descending ? order > 0 : order < 0;
    });
}

// Takes the rows out, sorts the pointers and puts the same items back, so texts, data and icons
// travel with them. less must be a strict ordering that is false for equal rows, as
// std::stable_sort requires.
void ORVListView::Reorder(const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& less) {
    HideTip();
    // Current item and selection are noted before the rows are taken out, because removal makes
    // the view lose both. The pointers stay valid, as takeChildren does not delete.
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> selected = selectedItems();
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(), less);
    invisibleRootItem()->addChildren(rows);
    if (current) setCurrentItem(current);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

// The signal goes out even over empty space, with row -1. Selecting passes column -1 to keep the
// current column and does not scroll, so the row stays under the pointer.
void ORVListView::OnContextMenu(const QPoint& pos) {
    int row = -1;
    int column = -1;
    if (!GetRowColumn(pos, row, column)) row = -1;
    // The menu acts on the row under the pointer, so that row becomes the selection.
    if (row >= 0 && !topLevelItem(row)->isSelected()) SelectItem(row, -1, false);
    emit contextMenuRequested(row, viewport()->mapToGlobal(pos));
}

// Only a plain F5 is taken; with a modifier it goes on to the list like other keys.
void ORVListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        emit refreshRequested();
        event->accept();
        return;
    }
    ORVListCtrl::keyPressEvent(event);
}
