// ORVListCtrl: the owner-drawn report list shared by the list views and the property grid.
#pragma once

#include "ListColumnInfo.h"
#include "ORVMFCExport.h"

#include <QIcon>
#include <QPalette>
#include <QTreeWidget>

class ORVTipWnd;

// A flat report list: one row per top-level item, columns described by
// ListColumnInfo records, rows painted by ORVListDelegate. Rectangles and
// points are in the coordinates of the viewport (the area under the header).
// Row data set through SetValue or SetItemData is an opaque number: the list
// never dereferences it.
class ORVMFC_API ORVListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit ORVListCtrl(QWidget* parent = nullptr);
    ~ORVListCtrl() override;

    // Space the row painting gives a small image in column 0, the padding
    // between the text and the cell's edges, and where the image sits.
    static constexpr int kImageSpace = 18;
    static constexpr int kTextPadding = 4;
    static constexpr int kImageLeft = 2;
    static constexpr int kImageTop = 1;
    static constexpr int kImageTextDrop = 2;
    // Mouse moves over cells before a tip may show.
    static constexpr int kTipDelay = 20;
    // The item role of column 0 that holds a row's data.
    static constexpr int kItemDataRole = Qt::UserRole + 1;

    // Appends a column; the heading may be null (no text). Returns its index.
    int AddColumn(const char* name, long width, long format = kColumnLeft, bool editable = false,
                  unsigned long kind = kEditText, List* data = nullptr);
    int GetColumnCount() const { return static_cast<int>(columns.count); }
    ListColumnInfo* GetColumnInfo(int column) const;

    // Sets a cell's text; with insert a new row is first inserted at row (or
    // at the end when row lies beyond it). The row's data takes value when the
    // row is inserted or column 0 is set. A null text does nothing. Returns the
    // row written, or -1.
    int SetValue(int row, int column, const char* text, long value = 0, bool insert = false);
    int SetValue(int row, int column, const QString& text, long value = 0, bool insert = false);

    int GetItemCount() const { return topLevelItemCount(); }
    QString GetItemText(int row, int column) const;
    bool SetItemText(int row, int column, const QString& text);
    bool SetItemData(int row, quintptr data);
    quintptr GetItemData(int row) const;
    // The first image turns the image column on for every row, so texts stay aligned.
    bool SetItemImage(int row, const QIcon& icon);
    void SetImageList(bool on);
    bool HasImageList() const { return imagelist; }
    bool DeleteItem(int row);
    void DeleteAllItems();
    // -1 when no row matches.
    int FindItemByText(int column, const QString& text, bool caseSensitive = true) const;
    int FindItemByData(quintptr data) const;
    int GetSelectedRow() const;

    bool GetCellRect(int row, int column, QRect& rect) const;
    bool GetRowColumn(const QPoint& point, int& row, int& column) const;
    // False when the rectangle lies wholly outside the viewport; with clip
    // it is narrowed to the viewport.
    bool IsRectVisible(QRect& rect, bool clip) const;

    // Selects and focuses the row; a negative column keeps the current column.
    virtual void SelectItem(int row, int column, bool ensureVisible);
    // The current column again flips the direction; another one becomes
    // current, ascending.
    virtual void ColumnClicked(int column);
    int GetCurrentRow() const { return currentrow; }
    int GetCurrentColumn() const { return currentcolumn; }
    bool IsSortDescending() const { return sortdescending; }

    void ShowTip(int row, int column);
    void HideTip();
    void EnableTips(bool on);
    bool TipsEnabled() const { return tipsenabled; }
    ORVTipWnd* GetTipWnd() const { return tipwnd; }

    // Called after an in-place edit of a cell; value is the chosen entry's
    // value for a choice list, else 0.
    virtual void ItemChanged(int row, int column, unsigned long value);
    // The editors report through here: ItemChanged, then cellEdited.
    void NotifyItemChanged(int row, int column, unsigned long value);

    void SetGridLines(bool on);
    bool HasGridLines() const { return gridlines; }

    // Where the row painting puts a text of textWidth pixels in cell: 4 px
    // from the left or right edge or centred, after the image space when
    // imageSpace, 2 px lower when imageDrop. A text wider than the room left
    // starts at the left padding.
    static QRect CellTextRect(const QRect& cell, int textWidth, long format, bool imageSpace,
                              bool imageDrop = false);
    // Width a cell offers its text, paddings and image space taken off.
    static int TextRoom(int cellWidth, bool imageSpace);

    // Colours derived from the palette so dark themes keep their contrast.
    static QColor GridColour(const QPalette& palette);
    static QColor CurrentColumnTint(const QPalette& palette);

signals:
    void headerClicked(int column);
    void cellEdited(int row, int column, unsigned long value);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    QTreeWidgetItem* Row(int row) const;

private:
    void OnHeaderClicked(int column);
    void CloseTip();

    List columns;
    int currentrow = -1;
    int currentcolumn = -1;
    bool sortdescending = false;
    bool gridlines = true;
    bool imagelist = false;
    bool tipsenabled = true;
    int tipdelay = kTipDelay;
    int tiprow = -1;
    int tipcolumn = -1;
    ORVTipWnd* tipwnd;
};
