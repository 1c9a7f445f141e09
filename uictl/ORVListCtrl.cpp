// ORVListCtrl: columns, rows, cell geometry, sort state and the cell tips.
#include "ORVListCtrl.h"

#include "ORVListDelegate.h"
#include "ORVTipWnd.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Moves each channel from one colour towards the other: amount 0 gives from, 1 gives to. At 0.15,
// a channel going from 255 to 0 becomes 216.75 and rounds to 217. Alpha is not carried over.
QColor Blend(const QColor& from, const QColor& to, double amount) {
    auto mix = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

} // namespace

// The tip window is created before any handler can run, because nearly every event handler goes
// through HideTip and uses it unchecked. As a child of the list it is destroyed with it.
ORVListCtrl::ORVListCtrl(QWidget* parent) : QTreeWidget(parent), tipwnd(new ORVTipWnd(this)) {
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    // Qt then measures one row and uses its height for the rest, so the delegate's size hint must
    // not depend on whether a particular row has an image.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::StyledPanel);
    // A new QTreeWidget starts with one column. Starting from none keeps the view's count in step
    // with the records, so AddColumn can use the record count as the index.
    setColumnCount(0);
    // The view does not take ownership of a delegate; passing the list as its parent is what gets
    // it deleted.
    setItemDelegate(new ORVListDelegate(this));
    setMouseTracking(true);
    // Without tracking, move events arrive only while a button is held, and the tips depend on
    // plain hovering.
    viewport()->setMouseTracking(true);

    // Cell rectangles add up column widths in logical order, so the columns
    // stay where they were put.
    QHeaderView* heading = header();
    heading->setSectionsMovable(false);
    heading->setSectionsClickable(true);
    heading->setStretchLastSection(false);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(heading, &QHeaderView::sectionClicked, this, &ORVListCtrl::OnHeaderClicked);
    // Keeps currentrow right when Qt moves the current item itself, for example by arrow keys; a
    // null item means no current row.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { currentrow = item ? indexOfTopLevelItem(item) : -1; });
}

ORVListCtrl::~ORVListCtrl() = default;

// Adds the record and the view's column together, since GetColumnInfo finds a record by position
// and the view's index must mean the same column. The choice list is only passed along, so the
// caller has to keep it alive.
int ORVListCtrl::AddColumn(const char* name, long width, long format, bool editable,
                           unsigned long kind, List* data) {
    auto* info = new ListColumnInfo(name, width, format, editable, kind, data);
    // Read before the record is added, so it is the new column's index: with two columns present
    // the new one gets 2 and the view is widened to 3.
    int column = GetColumnCount();
    columns.AddTail(info);
    setColumnCount(column + 1);
    QTreeWidgetItem* heading = headerItem();
    heading->setText(column, QString::fromUtf8(info->GetName()));
    // Any format other than right or centre falls back to left.
    Qt::Alignment align = format == kColumnRight    ? Qt::AlignRight
                          : format == kColumnCentre ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
    heading->setTextAlignment(column, align | Qt::AlignVCenter);
    setColumnWidth(column, static_cast<int>(width));
    return column;
}

ListColumnInfo* ORVListCtrl::GetColumnInfo(int column) const {
    return static_cast<ListColumnInfo*>(columns.FindNode(static_cast<long>(column)));
}

// The bounds check the row methods rely on: they pass row numbers through here and treat null as
// "no such row".
QTreeWidgetItem* ORVListCtrl::Row(int row) const {
    if (row < 0 || row >= topLevelItemCount()) return nullptr;
    return topLevelItem(row);
}

// Null text returns before the insert is looked at, so no empty row is added.
int ORVListCtrl::SetValue(int row, int column, const char* text, long value, bool insert) {
    if (!text) return -1;
    return SetValue(row, column, QString::fromUtf8(text), value, insert);
}

int ORVListCtrl::SetValue(int row, int column, const QString& text, long value, bool insert) {
    // Checked before the insert, so a bad column leaves no half-made row behind.
    if (column < 0 || column >= columnCount()) return -1;
    if (insert) {
        // A negative row appends too, not only one past the end. With 5 rows, both -1 and 9 become
        // 5, and 5 is returned.
        if (row < 0 || row > topLevelItemCount()) row = topLevelItemCount();
        auto* item = new QTreeWidgetItem();
        // Leaves out the editable flag, so Qt's own item editor stays out of the way.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        insertTopLevelItem(row, item);
    }
    QTreeWidgetItem* item = Row(row);
    if (!item) return -1;
    // An inserted row takes value whichever column is being set; on an existing row, setting
    // column 2 leaves the data alone.
    item->setText(column, text);
    if (insert || column == 0)
        item->setData(0, kItemDataRole, QVariant::fromValue(static_cast<quintptr>(value)));
    return row;
}

QString ORVListCtrl::GetItemText(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0 || column >= columnCount()) return QString();
    return item->text(column);
}

bool ORVListCtrl::SetItemText(int row, int column, const QString& text) {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0 || column >= columnCount()) return false;
    item->setText(column, text);
    return true;
}

bool ORVListCtrl::SetItemData(int row, quintptr data) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return false;
    item->setData(0, kItemDataRole, QVariant::fromValue(data));
    return true;
}

// Gives 0 for a row that does not exist, which a caller cannot tell from stored data of 0.
quintptr ORVListCtrl::GetItemData(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kItemDataRole).value<quintptr>() : 0;
}

bool ORVListCtrl::SetItemImage(int row, const QIcon& icon) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return false;
    if (!imagelist) SetImageList(true);
    item->setIcon(0, icon);
    return true;
}

// The flag must change before the layout is redone, because the delegate's sizeHint reads it to
// decide the row height.
void ORVListCtrl::SetImageList(bool on) {
    imagelist = on;
    setIconSize(QSize(16, 16));
    // Row heights depend on it; let the view measure them again.
    doItemsLayout();
}

// The tip goes first, as it remembers its cell by row number and later rows move up. Deleting a
// QTreeWidgetItem also takes it out of the tree.
bool ORVListCtrl::DeleteItem(int row) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return false;
    HideTip();
    delete item;
    return true;
}

// Resets currentrow directly rather than depending on a change signal from clear. Columns, current
// column and sort direction stay.
void ORVListCtrl::DeleteAllItems() {
    HideTip();
    clear();
    currentrow = -1;
}

// Compares whole texts, not prefixes, and returns the topmost match.
int ORVListCtrl::FindItemByText(int column, const QString& text, bool caseSensitive) const {
    if (column < 0 || column >= columnCount()) return -1;
    Qt::CaseSensitivity rule = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int row = 0, rows = topLevelItemCount(); row < rows; ++row) {
        if (topLevelItem(row)->text(column).compare(text, rule) == 0) return row;
    }
    return -1;
}

int ORVListCtrl::FindItemByData(quintptr data) const {
    for (int row = 0, rows = topLevelItemCount(); row < rows; ++row) {
        if (topLevelItem(row)->data(0, kItemDataRole).value<quintptr>() == data) return row;
    }
    return -1;
}

int ORVListCtrl::GetSelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

// Takes the vertical extent from Qt and sums the horizontal one from the live column widths. With
// widths 100, 60 and 80 scrolled by 30, column 2 starts at -30 + 160 = 130. The rectangle may lie
// outside the viewport; IsRectVisible tests that. On failure rect is left unchanged.
bool ORVListCtrl::GetCellRect(int row, int column, QRect& rect) const {
    if (!Row(row) || column < 0 || column >= columnCount()) return false;
    QRect line = visualRect(model()->index(row, 0));
    // A row the view gives no height, such as a hidden one, has no usable rectangle.
    if (line.height() <= 0) return false;
    int left = -horizontalOffset();
    for (int before = 0; before < column; ++before)
        left += columnWidth(before);
    rect = QRect(left, line.top(), columnWidth(column), line.height());
    return true;
}

// On failure row and column keep the caller's values, so callers set them to -1 first.
bool ORVListCtrl::GetRowColumn(const QPoint& point, int& row, int& column) const {
    QModelIndex index = indexAt(point);
    if (!index.isValid() || index.parent().isValid()) return false;
    row = index.row();
    column = index.column();
    return true;
}

// Uses left plus width because QRect::right is one pixel less. A cell at -80 that is 80 wide ends
// at 0 and is out; at 81 wide one pixel shows.
bool ORVListCtrl::IsRectVisible(QRect& rect, bool clip) const {
    const QRect client = viewport()->rect();
    // A rectangle ending at the left or top edge shows nothing, nor does one
    // starting past the right or bottom edge.
    if (rect.left() + rect.width() <= client.left() || rect.top() + rect.height() <= client.top())
        return false;
    if (rect.left() >= client.left() + client.width() ||
        rect.top() >= client.top() + client.height())
        return false;
    if (clip) rect = rect.intersected(client);
    return true;
}

// An unknown row changes nothing, while an out-of-range column only keeps the current one.
void ORVListCtrl::SelectItem(int row, int column, bool ensureVisible) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return;
    if (column >= 0 && column < columnCount()) currentcolumn = column;
    // Before any column has been chosen currentcolumn is -1, so column 0 takes the focus.
    setCurrentItem(item, qMax(currentcolumn, 0));
    item->setSelected(true);
    if (ensureVisible) scrollToItem(item);
    // Set here as well because no change signal comes when the item was already current.
    currentrow = row;
    // The tint covers the whole column, so repainting the selected row alone would leave the old
    // band behind.
    viewport()->update();
}

// Only records the state; sorting is left to overrides. Clicking 2, 2, 3 from a fresh list gives
// ascending, descending, ascending.
void ORVListCtrl::ColumnClicked(int column) {
    if (column == currentcolumn) {
        sortdescending = !sortdescending;
    } else {
        currentcolumn = column;
        sortdescending = false;
    }
    viewport()->update();
}

// The virtual call comes first, so listeners to headerClicked read the updated column and
// direction.
void ORVListCtrl::OnHeaderClicked(int column) {
    ColumnClicked(column);
    emit headerClicked(column);
}

void ORVListCtrl::ItemChanged(int, int, unsigned long) {}

void ORVListCtrl::NotifyItemChanged(int row, int column, unsigned long value) {
    ItemChanged(row, column, value);
    emit cellEdited(row, column, value);
}

void ORVListCtrl::SetGridLines(bool on) {
    gridlines = on;
    viewport()->update();
}

// Positions are worked out from the exclusive right edge. In a cell 100 wide from 0, a 30 pixel
// text starts at 4 (left), 66 (right) or 35 (centre). With image space the room shrinks to 74, so
// an 80 pixel text starts at 22 whatever the format.
QRect ORVListCtrl::CellTextRect(const QRect& cell, int textWidth, long format, bool imageSpace,
                                bool imageDrop) {
    int left = cell.left() + (imageSpace ? kImageSpace : 0);
    int right = cell.left() + cell.width(); // one past the last pixel
    int top = cell.top() + (imageDrop ? kImageTextDrop : 0);
    int height = cell.height() - (imageDrop ? kImageTextDrop : 0);
    int room = right - left - 2 * kTextPadding;
    int x = left + kTextPadding;
    if (textWidth <= room) {
        if (format == kColumnRight)
            x = right - kTextPadding - textWidth;
        else if (format == kColumnCentre)
            x = left + (right - left - textWidth) / 2;
    }
    return QRect(x, top, textWidth, height);
}

// Must stay equal to the room computed in CellTextRect, since painting and tips both decide by it.
// It can go negative: 20 wide with image space gives -6.
int ORVListCtrl::TextRoom(int cellWidth, bool imageSpace) {
    return cellWidth - (imageSpace ? kImageSpace : 0) - 2 * kTextPadding;
}

QColor ORVListCtrl::GridColour(const QPalette& palette) {
    QColor base = palette.color(QPalette::Base);
    QColor line = palette.color(QPalette::Midlight);
    // Some styles make Midlight nearly the base colour; the grid would vanish.
    if (qAbs(line.lightness() - base.lightness()) < 16)
        line = Blend(base, palette.color(QPalette::Text), 0.15);
    return line;
}

QColor ORVListCtrl::CurrentColumnTint(const QPalette& palette) {
    // About 4 % of the way to the text colour: a faint grey on white, a
    // slightly lighter band on a dark base.
    return Blend(palette.color(QPalette::Base), palette.color(QPalette::Text), 0.045);
}

void ORVListCtrl::EnableTips(bool on) {
    tipsenabled = on;
    if (!on) HideTip();
}

// Called for every move over a cell. From a delay of 20, the first 19 calls only count down and
// the 20th may show a tip. The delay then stays at 0, so moving on to other cells shows their tips
// at once until HideTip restarts the count.
void ORVListCtrl::ShowTip(int row, int column) {
    if (tipwnd->isVisible() && row == tiprow && column == tipcolumn) return;
    if (tipdelay > 0) --tipdelay;
    if (tipdelay > 0) return;

    QString text = GetItemText(row, column);
    QRect cell;
    if (text.isEmpty() || !GetCellRect(row, column, cell)) {
        CloseTip();
        return;
    }
    const bool imageSpace = imagelist && column == 0;
    QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text);
    // Text that fits needs no tip; this is the same limit at which the delegate starts to shorten
    // it.
    if (width <= TextRoom(cell.width(), imageSpace)) {
        CloseTip();
        return;
    }
    // The tip's text lands exactly where the cell's text starts.
    QPoint textStart(cell.left() + (imageSpace ? kImageSpace : 0) + kTextPadding -
                         ORVTipWnd::kTextX,
                     cell.top());
    tipwnd->setFont(font());
    tipwnd->SetTip(text, false);
    tipwnd->resize(width + 6, cell.height());
    QPoint global = viewport()->mapToGlobal(textStart);
    tipwnd->ShowTip(global.x(), global.y());
    tiprow = row;
    tipcolumn = column;
}

// Takes the tip down without restarting the delay, so passing over a short or empty cell does not
// make the next long one wait.
void ORVListCtrl::CloseTip() {
    tipwnd->HideTip();
    tiprow = -1;
    tipcolumn = -1;
}

// Used when the pointer leaves the cells or something interrupts; the next tip has to wait the
// full count again.
void ORVListCtrl::HideTip() {
    CloseTip();
    tipdelay = kTipDelay;
}

void ORVListCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (tipsenabled) {
        int row = -1;
        int column = -1;
        if (GetRowColumn(event->position().toPoint(), row, column))
            ShowTip(row, column);
        else
            HideTip();
    }
    QTreeWidget::mouseMoveEvent(event);
}

void ORVListCtrl::mousePressEvent(QMouseEvent* event) {
    HideTip();
    QTreeWidget::mousePressEvent(event);
}

void ORVListCtrl::focusOutEvent(QFocusEvent* event) {
    HideTip();
    QTreeWidget::focusOutEvent(event);
}

void ORVListCtrl::showEvent(QShowEvent* event) {
    HideTip();
    QTreeWidget::showEvent(event);
}

void ORVListCtrl::hideEvent(QHideEvent* event) {
    HideTip();
    QTreeWidget::hideEvent(event);
}

// Leave is sent to the viewport, not to the list, and no mouse move follows it, so a tip would
// otherwise stay up.
bool ORVListCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) HideTip();
    return QTreeWidget::viewportEvent(event);
}
