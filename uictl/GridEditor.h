// CGridEditor: what the grid's in-place editors share: the cell they sit on and writing back once.
#pragma once

#include "ORVMFCExport.h"

#include <QPointer>

class ORVListCtrl;
class QRect;

class ORVMFC_API CGridEditor {
public:
    virtual ~CGridEditor();

    // Writes the edit back and reports it to the list, once; later calls do nothing.
    virtual void Commit() = 0;
    // Forgets the list without writing back (the list is going away).
    void Detach();

    bool IsDone() const { return done; }
    int Row() const { return row; }
    int Column() const { return column; }

protected:
    // Takes the cell and gives its rectangle; false when it has none.
    bool Attach(ORVListCtrl* owner, int cellRow, int cellColumn, QRect& cell);
    // True the first time only: the caller then writes back, if the list is still there.
    bool Finish();

    QPointer<ORVListCtrl> list;
    int row = -1;
    int column = -1;

private:
    bool done = false;
};
