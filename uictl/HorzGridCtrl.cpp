// CHorzGridCtrl: cell selection, the in-place editors and the disabled background.
#include "HorzGridCtrl.h"

#include "ControlBackground.h"
#include "GridCombo.h"
#include "GridEdit.h"

#include <QMouseEvent>
#include <QPainter>

CHorzGridCtrl::CHorzGridCtrl(QWidget* parent) : ORVListCtrl(parent) {}

CHorzGridCtrl::~CHorzGridCtrl() {
    // The editor must not write into a grid that is half gone.
    if (auto* open = dynamic_cast<CGridEditor*>(editor.data())) open->Detach();
    delete editor.data();
}

void CHorzGridCtrl::SelectItem(int row, int column, bool ensureVisible) {
    CloseEditor();
    ORVListCtrl::SelectItem(row, column, ensureVisible);
    if (row < 0 || row >= GetItemCount()) return;
    OpenEditor(row, column);
}

void CHorzGridCtrl::OpenEditor(int row, int column) {
    const ListColumnInfo* info = GetColumnInfo(column);
    if (!info || !info->editable) return;
    switch (info->Kind()) {
    case kEditText:
    case kEditNumber: {
        unsigned style = info->Kind() == kEditNumber ? CGridEdit::kDigitsOnly : 0u;
        if (info->format == kColumnRight) style |= CGridEdit::kRightAligned;
        auto* edit = new CGridEdit();
        if (!edit->Create(this, row, column, style)) {
            delete edit;
            return;
        }
        editor = edit;
        edit->Show();
        break;
    }
    case kEditChoice: {
        auto* combo = new CGridCombo();
        if (!combo->Create(this, row, column, info->data)) {
            delete combo;
            return;
        }
        editor = combo;
        combo->Show();
        break;
    }
    default:
        break;
    }
}

QWidget* CHorzGridCtrl::GetEditor() const {
    auto* open = dynamic_cast<CGridEditor*>(editor.data());
    return open && !open->IsDone() ? editor.data() : nullptr;
}

void CHorzGridCtrl::CloseEditor() {
    auto* open = dynamic_cast<CGridEditor*>(editor.data());
    editor = nullptr;
    if (open) open->Commit();
}

void CHorzGridCtrl::SetGradient(bool on, const QColor& from, const QColor& to) {
    gradient = on;
    gradientfrom = from;
    gradientto = to;
    viewport()->update();
}

void CHorzGridCtrl::mousePressEvent(QMouseEvent* event) {
    ORVListCtrl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    int row = -1;
    int column = -1;
    if (GetRowColumn(event->position().toPoint(), row, column)) SelectItem(row, column, true);
}

void CHorzGridCtrl::paintEvent(QPaintEvent* event) {
    if (!isEnabled() && gradient) {
        QPainter painter(viewport());
        PaintControlBackground(painter, viewport()->rect(), palette(), true, gradientfrom,
                               gradientto);
    }
    ORVListCtrl::paintEvent(event);
}

void CHorzGridCtrl::scrollContentsBy(int dx, int dy) {
    // The editor sits on a cell that is moving away.
    CloseEditor();
    ORVListCtrl::scrollContentsBy(dx, dy);
}
