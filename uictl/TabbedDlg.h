// CTabbedDlg: a dialog whose client area is a CTabbedCtrl above an OK / Cancel strip.
#pragma once

#include "DialogExt.h"
#include "ORVMFCExport.h"

class CTabbedCtrl;
class QDialogButtonBox;

// Subclasses add their pages to GetTabCtrl(). OK saves the page on show
// before closing, since the other pages saved theirs when they were left.
class ORVMFC_API CTabbedDlg : public CDialogExt {
    Q_OBJECT
public:
    // Object name of the tab control, as the dialog's control id.
    static constexpr int kTabCtrlId = 2000;
    // The tab control's distance from the left, top and right edges and from the bottom.
    static constexpr int kSideGap = 8;
    static constexpr int kButtonStrip = 40;

    explicit CTabbedDlg(unsigned templateId = 0, QWidget* parent = nullptr);
    ~CTabbedDlg() override;

    int DoModal() { return exec(); }
    CTabbedCtrl* GetTabCtrl() const { return tabctrl; }
    QDialogButtonBox* GetButtons() const { return buttons; }

    // A page that refuses its values keeps the dialog open.
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceChildren();

    CTabbedCtrl* tabctrl;
    QDialogButtonBox* buttons;
};
