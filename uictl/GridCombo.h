// CGridCombo: the floating drop-down list the property grid opens over a choice cell.
#pragma once

#include "GridEditor.h"
#include "ORVMFCExport.h"

#include <QComboBox>
#include <QPointer>

class List;
class ORVListCtrl;

// Offers the column's choices (name shown, priority as value); on losing the
// focus it writes the chosen name back and reports its value.
class ORVMFC_API CGridCombo : public QComboBox, public CGridEditor {
    Q_OBJECT
public:
    // How many entries the open list shows before it scrolls.
    static constexpr int kVisibleEntries = 9;

    explicit CGridCombo(QWidget* parent = nullptr);
    ~CGridCombo() override;

    // choices may be null (an empty list). False when the cell has no rectangle.
    bool Create(ORVListCtrl* list, int row, int column, const List* choices);
    void Show();
    void Commit() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
