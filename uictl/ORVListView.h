// ORVListView: the report list of the program's list windows (links, pages, errors, results).
#pragma once

#include "ORVListCtrl.h"
#include "ORVMFCExport.h"

#include <functional>

// Adds to the shared list what a list window needs: sorting on header
// clicks, and the clicks, context menu and F5 as signals.
class ORVMFC_API ORVListView : public ORVListCtrl {
    Q_OBJECT
public:
    explicit ORVListView(QWidget* parent = nullptr);
    ~ORVListView() override;

    ORVListCtrl* GetListCtrl() { return this; }

    // Besides the direction flags, sorts the rows by the clicked column
    // unless automatic sorting is off (the window then sorts on headerClicked).
    void ColumnClicked(int column) override;
    void SetAutoSort(bool on) { autosort = on; }
    bool AutoSort() const { return autosort; }

    // Stable sorts; the selection and current row follow their rows.
    void SortByColumn(int column, bool descending);
    // compare gets the data of two rows and answers <0, 0 or >0, ascending.
    void SortItems(const std::function<int(quintptr, quintptr)>& compare, bool descending = false);

    // Text order for a column: right-aligned columns hold figures ("1,536",
    // "1.5K", "01:02:05") and compare by their leading number; others compare
    // without regard to case.
    static int CompareCells(const QString& a, const QString& b, long format);

signals:
    void rowClicked(int row, int column);
    void rowDoubleClicked(int row, int column);
    // row is -1 when the pointer is over no row.
    void contextMenuRequested(int row, const QPoint& globalPos);
    void refreshRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Reorder(const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& less);
    void OnContextMenu(const QPoint& pos);

    bool autosort = true;
};
