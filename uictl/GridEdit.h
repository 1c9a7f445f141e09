// CGridEdit: the floating text box the property grid opens over a cell.
#pragma once

#include "GridEditor.h"
#include "ORVMFCExport.h"

#include <QLineEdit>
#include <QPointer>

class ORVListCtrl;

// Lives over one cell until it loses the focus; then it writes its text back,
// reports the change to the list and goes away.
class ORVMFC_API CGridEdit : public QLineEdit, public CGridEditor {
    Q_OBJECT
public:
    // Style bits of Create.
    enum : unsigned { kDigitsOnly = 1, kRightAligned = 2 };
    static constexpr int kMaxLength = 256;

    explicit CGridEdit(QWidget* parent = nullptr);
    ~CGridEdit() override;

    // False when the cell has no rectangle.
    bool Create(ORVListCtrl* list, int row, int column, unsigned style);
    void Show();
    void Commit() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
