// CGridCombo: in-place choice editing of a grid cell.
#include "GridCombo.h"

#include "ORVListCtrl.h"

#include "core/List.h"

#include <QAbstractItemView>
#include <QFocusEvent>

CGridCombo::CGridCombo(QWidget* parent) : QComboBox(parent) {}

CGridCombo::~CGridCombo() = default;

bool CGridCombo::Create(ORVListCtrl* owner, int cellRow, int cellColumn, const List* choices) {
    QRect cell;
    if (!Attach(owner, cellRow, cellColumn, cell)) return false;
    setParent(owner->viewport());
    setEditable(false);
    setFont(owner->font());
    setMaxVisibleItems(kVisibleEntries);
    setGeometry(cell);
    if (choices) {
        for (const Node* node = choices->head; node; node = node->next) {
            const auto* choice = static_cast<const NamedNode*>(node);
            addItem(QString::fromUtf8(choice->GetName()),
                    QVariant::fromValue(static_cast<qlonglong>(choice->priority)));
        }
    }
    setCurrentIndex(findText(owner->GetItemText(cellRow, cellColumn), Qt::MatchExactly));
    return true;
}

void CGridCombo::Show() {
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void CGridCombo::Commit() {
    if (!Finish()) return;
    if (list) {
        int chosen = currentIndex();
        unsigned long value = 0;
        if (chosen >= 0) {
            list->SetItemText(row, column, itemText(chosen));
            value = static_cast<unsigned long>(itemData(chosen).toLongLong());
        }
        list->NotifyItemChanged(row, column, value);
    }
    hide();
    deleteLater();
}

void CGridCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the list moves the focus to it for a while; that is still editing.
    if (event->reason() == Qt::PopupFocusReason || view()->isVisible()) return;
    Commit();
}
