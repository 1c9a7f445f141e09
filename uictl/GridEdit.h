// CGridEdit: the floating text box the property grid opens over a cell.
#pragma once

#include "ORVMFCExport.h"

#include <QLineEdit>
#include <QPointer>

class ORVListCtrl;

// Lives over one cell until it loses the focus; then it writes its text back,
// reports the change to the list and goes away.
class ORVMFC_API CGridEdit : public QLineEdit {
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
    // Writes back once; later calls do nothing.
    void Commit();
    // Forgets the list without writing back (the list is going away).
    void Detach();

    bool IsDone() const { return done; }
    int Row() const { return row; }
    int Column() const { return column; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<ORVListCtrl> list;
    int row = -1;
    int column = -1;
    bool done = false;
};
