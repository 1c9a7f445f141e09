// CHorzGridCtrl: the property grid whose cells are edited in place.
#pragma once

#include "ORVListCtrl.h"
#include "ORVMFCExport.h"

#include <QPointer>

// A click on a cell of an editable column opens a CGridEdit (text or number)
// or a CGridCombo (choice list) over it; the editor writes back and calls
// ItemChanged when it loses the focus.
class ORVMFC_API CHorzGridCtrl : public ORVListCtrl {
    Q_OBJECT
public:
    explicit CHorzGridCtrl(QWidget* parent = nullptr);
    ~CHorzGridCtrl() override;

    // Closes the open editor (writing it back), selects the cell and opens
    // the column's editor when the column is editable.
    void SelectItem(int row, int column, bool ensureVisible) override;
    // Writes the open editor back and closes it.
    void CloseEditor();
    // The editor open over a cell, null when none is (a finished editor
    // lingers until the event loop deletes it).
    QWidget* GetEditor() const;

    // While the grid is disabled its empty area shows a left-to-right
    // gradient; invalid colours mean the palette's Button and Light.
    void SetGradient(bool on, const QColor& from = QColor(), const QColor& to = QColor());
    bool HasGradient() const { return gradient; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OpenEditor(int row, int column);

    QPointer<QWidget> editor;
    bool gradient = false;
    QColor gradientfrom;
    QColor gradientto;
};
