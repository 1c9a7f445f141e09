// CGridCombo: the floating drop-down list the property grid opens over a choice cell.
#pragma once

#include "ORVMFCExport.h"

#include <QComboBox>
#include <QPointer>

class List;
class ORVListCtrl;

// Offers the column's choices (name shown, priority as value); on losing the
// focus it writes the chosen name back and reports its value.
class ORVMFC_API CGridCombo : public QComboBox {
    Q_OBJECT
public:
    // How many entries the open list shows before it scrolls.
    static constexpr int kVisibleEntries = 9;

    explicit CGridCombo(QWidget* parent = nullptr);
    ~CGridCombo() override;

    // choices may be null (an empty list). False when the cell has no rectangle.
    bool Create(ORVListCtrl* list, int row, int column, const List* choices);
    void Show();
    // Writes back once; later calls do nothing.
    void Commit();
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
