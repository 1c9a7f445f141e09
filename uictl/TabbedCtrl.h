// CTabbedCtrl: the plain tab control of the tabbed dialogs: tabs on top, pages inset 4 px.
#pragma once

#include "ORVMFCExport.h"
#include "ORVTabCtrl.h"

// An ORVTabCtrl with the tab row at the top and the style's own look; the
// pages lie below the tab row, 4 px in from every side.
class ORVMFC_API CTabbedCtrl : public ORVTabCtrl {
    Q_OBJECT
public:
    explicit CTabbedCtrl(QWidget* parent = nullptr);
    ~CTabbedCtrl() override;
};
