// CRestartDlg: asks how a restart of the mapping begins.
#pragma once

#include "uictl/DialogExt.h"

class QCheckBox;

class CRestartDlg : public CDialogExt {
    Q_OBJECT
public:
    explicit CRestartDlg(QWidget* parent = nullptr);
    bool UpdateData(bool saveAndValidate = true) override;
    void accept() override;

    // Empties every site's file list instead of only marking it unprocessed.
    bool resetall = false;

private:
    QCheckBox* resetbox;
};
