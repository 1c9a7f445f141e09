// CGridEdit: in-place text and number editing of a grid cell.
#include "GridEdit.h"

#include "ORVListCtrl.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

CGridEdit::CGridEdit(QWidget* parent) : QLineEdit(parent) {}

CGridEdit::~CGridEdit() = default;

bool CGridEdit::Create(ORVListCtrl* owner, int cellRow, int cellColumn, unsigned style) {
    QRect cell;
    if (!Attach(owner, cellRow, cellColumn, cell)) return false;
    setParent(owner->viewport());
    setFrame(false);
    setGeometry(cell);
    setFont(owner->font());
    setMaxLength(kMaxLength);
    if (style & kDigitsOnly)
        setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setAlignment(((style & kRightAligned) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    setText(owner->GetItemText(cellRow, cellColumn));
    selectAll();
    return true;
}

void CGridEdit::Show() {
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void CGridEdit::Commit() {
    if (!Finish()) return;
    if (list) {
        list->SetItemText(row, column, text());
        list->NotifyItemChanged(row, column, 0);
    }
    hide();
    deleteLater();
}

void CGridEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A context menu of the box itself takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason) Commit();
}
