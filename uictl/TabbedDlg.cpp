// CTabbedDlg: lays out the tab control and the buttons and saves the last page on OK.
#include "TabbedDlg.h"

#include "TabbedCtrl.h"

#include <QDialogButtonBox>

CTabbedDlg::CTabbedDlg(unsigned templateId, QWidget* parent)
    : CDialogExt(templateId, parent), tabctrl(new CTabbedCtrl(this)),
      buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    tabctrl->setObjectName(QString::number(kTabCtrlId));
    connect(buttons, &QDialogButtonBox::accepted, this, &CTabbedDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTabbedDlg::reject);
    PlaceChildren();
}

CTabbedDlg::~CTabbedDlg() = default;

void CTabbedDlg::accept() {
    CDialogExt* page = tabctrl->GetCurrentTab();
    if (page && !page->UpdateData(true)) return;
    CDialogExt::accept();
}

void CTabbedDlg::PlaceChildren() {
    const int w = width();
    const int h = height();
    tabctrl->setGeometry(kSideGap, kSideGap, qMax(0, w - 2 * kSideGap),
                         qMax(0, h - kSideGap - kButtonStrip));
    // The buttons sit in the strip below, right-aligned on the tab control's edge.
    QSize size = buttons->sizeHint();
    int top = h - kButtonStrip + (kButtonStrip - size.height()) / 2;
    buttons->setGeometry(kSideGap, qMax(0, top), qMax(0, w - 2 * kSideGap), size.height());
}

void CTabbedDlg::resizeEvent(QResizeEvent* event) {
    CDialogExt::resizeEvent(event);
    PlaceChildren();
}
