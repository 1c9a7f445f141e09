// ORVListView: text placement, sort state and sorting, cell geometry, tips and the list signals.
#include "uictl/ORVListView.h"
#include "uictl/ORVTipWnd.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A shown list with three columns (left 50, right 80, centred 60) and three rows.
struct ListFixture {
    ORVListView list;

    ListFixture() {
        list.AddColumn("Name", 50, kColumnLeft);
        list.AddColumn("Size", 80, kColumnRight);
        list.AddColumn("Type", 60, kColumnCentre);
        // The inserted order is unsorted in every column, and the sizes 10, 9, 100 order
        // differently as text and as numbers, so a sort that did nothing or compared the wrong way
        // shows up.
        const char* rows[][3] = {
            {"beta", "10", "html"}, {"Alpha", "9", "gif"}, {"gamma", "100", "css"}};
        for (int row = 0; row < 3; ++row) {
            // Passing true inserts the row, so column 0 has to be set first; the next two calls
            // only fill cells of a row that exists. The data 100 + row marks each row's origin
            // after sorting: "Alpha" keeps 101 wherever it ends up.
            list.SetValue(row, 0, rows[row][0], 100 + row, true);
            list.SetValue(row, 1, rows[row][1]);
            list.SetValue(row, 2, rows[row][2]);
        }
        // The columns take 190 of the 400 px, which leaves empty space to their right for the
        // tests that need a point off every cell.
        list.resize(400, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }

    // Reads one column from top to bottom in the current row order, so a sort can be checked
    // against a single list of texts.
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts << list.GetItemText(row, column);
        return texts;
    }
};

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with its _data slot by name. Each test
// builds its own list, so none depends on what another left behind.
class ListViewTests : public QObject {
    Q_OBJECT
private slots:
    void cellTextRect_data();
    void cellTextRect();
    void paintsRightAlignedTextAtThePadding();
    void setValueInsertsAndKeepsRowData();
    void columnClickTogglesAndSorts();
    void sortItemsByRowData();
    void cellGeometry();
    void rectVisibility();
    void tipOnlyForCutOffTextAfterTwentyCalls();
    void tipFollowsMouseMoves();
    void signals_();
};

void ListViewTests::cellTextRect_data() {
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("imageSpace");
    QTest::addColumn<bool>("imageDrop");
    QTest::addColumn<QRect>("expected");
    // The cell covers x from 10 up to 110 and y from 20 up to 38. An origin other than zero
    // catches a placement that forgets to add the cell's left or top.
    const QRect cell(10, 20, 100, 18);
    // Left: 4 px in; right: ends 4 px before the right edge (10 + 100 - 4 = 106).
    QTest::newRow("left") << cell << 30 << 0 << false << false << QRect(14, 20, 30, 18);
    QTest::newRow("right") << cell << 30 << 1 << false << false << QRect(76, 20, 30, 18);
    // Centred: 35 px free on each side.
    QTest::newRow("centre") << cell << 30 << 2 << false << false << QRect(45, 20, 30, 18);
    // The free 69 px halve to 34.5, which rounds down: 10 + 34 = 44.
    QTest::newRow("centre odd") << cell << 31 << 2 << false << false << QRect(44, 20, 31, 18);
    // Column 0 of a list with images: 18 px further right and 2 px lower.
    QTest::newRow("image left") << cell << 30 << 0 << true << true << QRect(32, 22, 30, 16);
    // Image space does not move right-aligned text that still fits, so x stays 76. The drop takes
    // its 2 px from the height (18 to 16), which keeps the bottom at 38.
    QTest::newRow("image right") << cell << 30 << 1 << true << true << QRect(76, 22, 30, 16);
    // The image space is taken off before centring: the room runs from 28 to 110, 82 px, so the
    // text starts at 28 + (82 - 30) / 2 = 54.
    QTest::newRow("image centre") << cell << 30 << 2 << true << false << QRect(54, 20, 30, 18);
    // Other columns of such a list only drop.
    QTest::newRow("drop only") << cell << 30 << 1 << false << true << QRect(76, 22, 30, 16);
    // Wider than the room left (92 px): starts at the left padding whatever the format.
    QTest::newRow("too wide right") << cell << 93 << 1 << false << false << QRect(14, 20, 93, 18);
    // The boundary case: 106 - 92 = 14 is just the left padding. One pixel more would give 13,
    // which the row above shows held at 14.
    QTest::newRow("exactly fits right")
        << cell << 92 << 1 << false << false << QRect(14, 20, 92, 18);
}

void ListViewTests::cellTextRect() {
    QFETCH(QRect, cell);
    QFETCH(int, textWidth);
    QFETCH(int, format);
    QFETCH(bool, imageSpace);
    QFETCH(bool, imageDrop);
    QFETCH(QRect, expected);
    // The placement is a static function of its arguments, so it is tested without creating a
    // widget.
    QCOMPARE(ORVListCtrl::CellTextRect(cell, textWidth, format, imageSpace, imageDrop), expected);
}

// The painting uses the placement: the ink of 'abc' in a right-aligned cell
// ends a few pixels (padding plus the glyph's bearing) before the cell's edge.
void ListViewTests::paintsRightAlignedTextAtThePadding() {
    ORVListView list;
    list.AddColumn("Left", 100, kColumnLeft);
    list.AddColumn("Right", 100, kColumnRight);
    // The row must exist before column 1 can be filled; the text is empty because only the
    // right-hand cell is measured.
    list.SetValue(0, 0, "", 0, true);
    list.SetValue(0, 1, "abc");
    // Grid lines beside the cell's edge could be taken for ink by the scan below.
    list.SetGridLines(false);
    QPalette palette = list.palette();
    // Fixed black on white makes the grey threshold of 128 independent of the desktop's colours.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    list.setPalette(palette);
    list.resize(260, 120);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QRect cell;
    QVERIFY(list.GetCellRect(0, 1, cell));
    // The viewport is grabbed rather than the whole list, because GetCellRect answers in viewport
    // coordinates and these index the image directly.
    QImage image = list.viewport()->grab().toImage();
    // Columns are scanned from left to right, so the last dark pixel found is the rightmost one;
    // -1 remains if nothing was painted.
    int inkRight = -1;
    for (int x = cell.left(); x < cell.left() + cell.width(); ++x)
        for (int y = cell.top(); y < cell.top() + cell.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) inkRight = x;
    QVERIFY2(inkRight >= 0, "no text painted");
    // Counts the clear pixels after the ink. For a cell covering 100 to 199 with ink ending at
    // 195, the gap is 4.
    int gap = cell.left() + cell.width() - 1 - inkRight;
    QVERIFY2(gap >= 4 && gap <= 7, qPrintable(QString::number(gap)));
}

void ListViewTests::setValueInsertsAndKeepsRowData() {
    ORVListView list;
    list.AddColumn("A", 40);
    list.AddColumn("B", 40);
    // A null text is refused even when an insert is requested, and no empty row is left behind.
    QCOMPARE(list.SetValue(0, 0, static_cast<const char*>(nullptr), 5, true), -1);
    QCOMPARE(list.GetItemCount(), 0);
    // An insert beyond the end appends.
    QCOMPARE(list.SetValue(7, 0, "one", 11, true), 0);
    // Inserting at an occupied index pushes the old row down, so "one" moves to row 1 and takes
    // its data 11 along.
    QCOMPARE(list.SetValue(0, 0, "zero", 10, true), 0);
    QCOMPARE(list.GetItemText(1, 0), QString("one"));
    QCOMPARE(list.GetItemData(0), quintptr(10));
    QCOMPARE(list.GetItemData(1), quintptr(11));
    // Another column's text leaves the row data alone.
    QCOMPARE(list.SetValue(1, 1, "b", 99), 1);
    QCOMPARE(list.GetItemData(1), quintptr(11));
    // Without the insert flag a row past the end is an error, unlike the insert at 7 above, which
    // appended.
    QCOMPARE(list.SetValue(5, 1, "x"), -1);
    // The last argument asks for a case-sensitive match, so "ONE" finds "one" only when it is
    // false.
    QCOMPARE(list.FindItemByText(0, "ONE", false), 1);
    QCOMPARE(list.FindItemByText(0, "ONE", true), -1);
    QCOMPARE(list.FindItemByData(10), 0);
}

void ListViewTests::columnClickTogglesAndSorts() {
    ListFixture f;
    ORVListView& list = f.list;
    QCOMPARE(list.GetCurrentColumn(), -1);

    // A click on a new column starts ascending, a second click on the same column reverses it, and
    // moving to another column starts ascending again.
    list.ColumnClicked(1);
    QCOMPARE(list.GetCurrentColumn(), 1);
    QVERIFY(!list.IsSortDescending());
    // Figures compare by value, not as text.
    QCOMPARE(f.Column(1), QStringList({"9", "10", "100"}));
    // The row data travels with the texts: "9" belongs to "Alpha", which was inserted with 101.
    QCOMPARE(list.GetItemData(0), quintptr(101));

    list.ColumnClicked(1);
    QVERIFY(list.IsSortDescending());
    QCOMPARE(f.Column(1), QStringList({"100", "10", "9"}));

    list.ColumnClicked(0);
    QCOMPARE(list.GetCurrentColumn(), 0);
    QVERIFY(!list.IsSortDescending());
    QCOMPARE(f.Column(0), QStringList({"Alpha", "beta", "gamma"}));

    // Without automatic sorting only the state changes.
    list.SetAutoSort(false);
    // Column 0 is already current and ascending, so this click turns the state to descending while
    // the rows keep their ascending order.
    list.ColumnClicked(0);
    QVERIFY(list.IsSortDescending());
    QCOMPARE(f.Column(0), QStringList({"Alpha", "beta", "gamma"}));

    // The header reports the click after the state has changed.
    QSignalSpy clicked(&list, &ORVListCtrl::headerClicked);
    // Emitting the header's own signal tests the connection from header to list, which the direct
    // ColumnClicked calls above bypass.
    emit list.header()->sectionClicked(2);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 2);
    QCOMPARE(list.GetCurrentColumn(), 2);
}

void ListViewTests::sortItemsByRowData() {
    ListFixture f;
    f.list.SelectItem(2, 0, false); // "gamma", data 102
    // The comparison receives the row data, not the texts, and reverses it: 102, 101, 100.
    f.list.SortItems([](quintptr a, quintptr b) { return a < b ? 1 : (a > b ? -1 : 0); });
    QCOMPARE(f.Column(0), QStringList({"gamma", "Alpha", "beta"}));
    // The selection stayed with its row.
    QCOMPARE(f.list.GetSelectedRow(), 0);
    // In a right-aligned column the figures decide: 1,536 is read as 1536 and exceeds 999,
    // although "1" sorts before "9" as text.
    QCOMPARE(ORVListView::CompareCells("1,536 Bytes", "999 Bytes", kColumnRight), 1);
    // An empty cell sorts before any figure, even zero.
    QCOMPARE(ORVListView::CompareCells("", "0.0K", kColumnRight), -1);
    // Letter case must not decide here: by character code "ABD" would come first, because capitals
    // precede small letters.
    QVERIFY(ORVListView::CompareCells("abc", "ABD", kColumnLeft) < 0);
}

void ListViewTests::cellGeometry() {
    ListFixture f;
    ORVListView& list = f.list;
    QRect first;
    QRect cell;
    QVERIFY(list.GetCellRect(0, 0, first));
    QVERIFY(list.GetCellRect(1, 2, cell));
    QCOMPARE(cell.left(), first.left() + 50 + 80);
    QCOMPARE(cell.width(), 60);
    QCOMPARE(cell.top(), first.top() + first.height());
    QCOMPARE(cell.height(), first.height());
    QVERIFY(!list.GetCellRect(3, 0, cell));
    QVERIFY(!list.GetCellRect(0, 3, cell));
    QVERIFY(!list.GetCellRect(-1, 0, cell));

    int row = -1;
    int column = -1;
    // The point (135, one row height + 2) lies in column 2, which covers x 130 to 189, and 2 px
    // into row 1.
    QVERIFY(list.GetRowColumn(QPoint(50 + 80 + 5, first.height() + 2), row, column));
    QCOMPARE(row, 1);
    QCOMPARE(column, 2);
    // x = 49 is the last pixel of column 0; column 1 starts at 50.
    QVERIFY(list.GetRowColumn(QPoint(49, 1), row, column));
    QCOMPARE(column, 0);
    // Right of the last column, and below the last row, is no cell.
    QVERIFY(!list.GetRowColumn(QPoint(50 + 80 + 60 + 5, 2), row, column));
    QVERIFY(!list.GetRowColumn(QPoint(10, 3 * first.height() + 5), row, column));

    // Scrolled sideways, cells move left by the scrolled amount.
    list.resize(120, 200);
    // At 120 px the 190 px of columns no longer fit. Running the event loop lets the pending
    // layout settle before the scroll bar's maximum is read.
    QTest::qWait(0);
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    int offset = list.horizontalScrollBar()->value();
    QVERIFY(offset > 0);
    QVERIFY(list.GetCellRect(0, 1, cell));
    // The rectangle in first was taken before scrolling, so it still gives the unscrolled origin.
    QCOMPARE(cell.left(), first.left() + 50 - offset);
}

void ListViewTests::rectVisibility() {
    ListFixture f;
    const QRect client = f.list.viewport()->rect();
    // A rectangle that merely touches an edge from outside is not visible: x from -20 with width
    // 20 stops before pixel 0, while width 21 covers it.
    struct Case {
        QRect rect;
        bool visible;
    } cases[] = {
        {QRect(-20, 5, 20, 10), false}, // ends at the left edge
        {QRect(-20, 5, 21, 10), true},
        {QRect(5, -10, 10, 10), false}, // ends at the top edge
        {QRect(client.width(), 5, 10, 10), false},
        {QRect(5, client.height(), 10, 10), false},
        {QRect(5, 5, 10, 10), true},
    };
    for (const Case& c : cases) {
        // IsRectVisible takes its rectangle by reference and can change it, so a copy goes in and
        // is compared afterwards; with false it must come back untouched.
        QRect rect = c.rect;
        QCOMPARE(f.list.IsRectVisible(rect, false), c.visible);
        QCOMPARE(rect, c.rect);
    }
    // With true the rectangle is cut to the client area: it loses 5 px on the left and 45 on the
    // right, while top and height stay.
    QRect wide(-5, 2, client.width() + 50, 10);
    QVERIFY(f.list.IsRectVisible(wide, true));
    QCOMPARE(wide, QRect(0, 2, client.width(), 10));
}

void ListViewTests::tipOnlyForCutOffTextAfterTwentyCalls() {
    ListFixture f;
    ORVListView& list = f.list;
    const QString longText = "a text far too long for a column of fifty pixels";
    list.SetValue(0, 0, longText);
    ORVTipWnd* tip = list.GetTipWnd();

    // A text that fits never shows a tip, however long the pointer stays.
    for (int call = 0; call < 3 * ORVListCtrl::kTipDelay; ++call)
        list.ShowTip(1, 1);
    QVERIFY(!tip->isVisible());

    // Clears the calls counted for the fitting cell, so the next loop starts from zero.
    list.HideTip();
    // Makes one call fewer than the delay, so the single call after the loop is the one that must
    // show the tip.
    for (int call = 1; call < ORVListCtrl::kTipDelay; ++call)
        list.ShowTip(0, 0);
    QVERIFY(!tip->isVisible());
    list.ShowTip(0, 0);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->GetTip(), longText);
    QCOMPARE(tip->width(), QFontMetrics(list.font()).horizontalAdvance(longText) + 6);
    QRect cell;
    QVERIFY(list.GetCellRect(0, 0, cell));
    QCOMPARE(tip->height(), cell.height());
    QCOMPARE(tip->pos().y(), list.viewport()->mapToGlobal(cell.topLeft()).y());

    // Moving on to a cell whose text fits hides it; an empty cell too.
    list.ShowTip(1, 0);
    QVERIFY(!tip->isVisible());
    // One call is enough here: moving to another cell hid the tip but did not restart the count.
    list.ShowTip(0, 0);
    QVERIFY(tip->isVisible());
    list.SetValue(2, 1, "");
    list.ShowTip(2, 1);
    QVERIFY(!tip->isVisible());

    // Hiding starts the count again; so does a button press.
    list.ShowTip(0, 0);
    QVERIFY(tip->isVisible());
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(!tip->isVisible());
    // The same single call brought the tip back before the click; now it does not, which shows
    // that the press restarted the count.
    list.ShowTip(0, 0);
    QVERIFY(!tip->isVisible());
}

void ListViewTests::tipFollowsMouseMoves() {
    ListFixture f;
    f.list.SetValue(0, 0, "a text far too long for a column of fifty pixels");
    QRect cell;
    QVERIFY(f.list.GetCellRect(0, 0, cell));
    for (int move = 0; move < ORVListCtrl::kTipDelay; ++move) {
        // Checked before every move, so the tip may appear only with the last one.
        QVERIFY(!f.list.GetTipWnd()->isVisible());
        // Alternating by one pixel gives every move a new position inside the same cell.
        QTest::mouseMove(f.list.viewport(), cell.topLeft() + QPoint(5 + move % 2, 4));
    }
    QVERIFY(f.list.GetTipWnd()->isVisible());
    // Off every cell the tip goes.
    QTest::mouseMove(f.list.viewport(), QPoint(250, 150));
    QVERIFY(!f.list.GetTipWnd()->isVisible());
}

// The trailing underscore is needed because signals is a Qt keyword macro.
void ListViewTests::signals_() {
    ListFixture f;
    ORVListView& list = f.list;
    QCOMPARE(list.GetListCtrl(), static_cast<ORVListCtrl*>(&list));

    QSignalSpy refresh(&list, &ORVListView::refreshRequested);
    QTest::keyClick(&list, Qt::Key_F5);
    QCOMPARE(refresh.count(), 1);

    // A context menu over a row selects that row first.
    QSignalSpy menu(&list, &ORVListView::contextMenuRequested);
    QRect cell;
    QVERIFY(list.GetCellRect(2, 1, cell));
    // The position is in viewport coordinates; the list converts it to a row and a screen position
    // for its own signal.
    emit list.customContextMenuRequested(cell.center());
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.at(0).at(0).toInt(), 2);
    QCOMPARE(menu.at(0).at(1).toPoint(), list.viewport()->mapToGlobal(cell.center()));
    QCOMPARE(list.GetSelectedRow(), 2);
    // x = 300 is right of the columns, so the menu is still announced, but with row -1.
    emit list.customContextMenuRequested(QPoint(300, 150));
    QCOMPARE(menu.at(1).at(0).toInt(), -1);

    QSignalSpy clicked(&list, &ORVListView::rowClicked);
    QSignalSpy doubled(&list, &ORVListView::rowDoubleClicked);
    QVERIFY(list.GetCellRect(1, 2, cell));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    QCOMPARE(clicked.at(0).at(1).toInt(), 2);
    QCOMPARE(list.GetSelectedRow(), 1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.at(0).at(0).toInt(), 1);

    // Row 1 is still selected from the clicks, so this also shows that emptying the list drops the
    // selection.
    list.DeleteAllItems();
    QCOMPARE(list.GetItemCount(), 0);
    QCOMPARE(list.GetSelectedRow(), -1);
}

// Q_OBJECT is used in a .cpp here, so the generated moc file has to be included after the class.
QTEST_MAIN(ListViewTests)
#include "ListViewTests.moc"
