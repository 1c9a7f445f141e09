// CGridEditor: the cell an editor covers and its one write-back.
#include "GridEditor.h"

#include "ORVListCtrl.h"

CGridEditor::~CGridEditor() = default;

void CGridEditor::Detach() {
    done = true;
    list = nullptr;
}

bool CGridEditor::Attach(ORVListCtrl* owner, int cellRow, int cellColumn, QRect& cell) {
    if (!owner || !owner->GetCellRect(cellRow, cellColumn, cell)) return false;
    list = owner;
    row = cellRow;
    column = cellColumn;
    return true;
}

bool CGridEditor::Finish() {
    if (done) return false;
    done = true;
    return true;
}
