// CTabbedCtrl: an ORVTabCtrl set up for dialogs.
#include "TabbedCtrl.h"

CTabbedCtrl::CTabbedCtrl(QWidget* parent) : ORVTabCtrl(parent) {
    SetTabsAtBottom(false);
    SetMargins(4, -4, 4, -4);
    SetExtended(0);
}

CTabbedCtrl::~CTabbedCtrl() = default;
