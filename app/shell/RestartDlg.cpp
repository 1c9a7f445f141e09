// CRestartDlg: one check box, "Reset All".
#include "RestartDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Shows one check box and carries its state to and from the public resetall field through
// UpdateData. The constructor copies the field into the box and accept copies the box back before
// closing, so a caller reads resetall once the dialog was accepted.
CRestartDlg::CRestartDlg(QWidget* parent) : CDialogExt(0, parent) {
    setObjectName(QStringLiteral("RestartDlg"));
    setWindowTitle(tr("Restart Site Mapping"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Every web site of the project is mapped again from its "
                                    "starting page."),
                                 this));
    resetbox = new QCheckBox(tr("Reset All"), this);
    resetbox->setObjectName(QStringLiteral("resetAll"));
    layout->addWidget(resetbox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRestartDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRestartDlg::reject);
    layout->addWidget(buttons);
    // Needs resetbox to exist already, since UpdateData uses it.
    UpdateData(false);
}

bool CRestartDlg::UpdateData(bool saveAndValidate) {
    if (saveAndValidate)
        resetall = resetbox->isChecked();
    else
        resetbox->setChecked(resetall);
    return true;
}

// Cancel goes to reject instead, so resetall then keeps its earlier value.
void CRestartDlg::accept() {
    UpdateData(true);
    CDialogExt::accept();
}
