// CLogFileSettingsDlg: whether a site writes its log and whether a run starts it afresh.
#pragma once

#include "DialogContext.h"
#include "uictl/DialogExt.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class WebSite;

// OK changes the site at once and marks the project modified.
class CLogFileSettingsDlg : public CDialogExt {
    Q_OBJECT
public:
    CLogFileSettingsDlg(const DialogContext& context, WebSite* site, QWidget* parent = nullptr);

public slots:
    void OnOpen();
    void accept() override;

private:
    void UpdateEnabling();

    DialogContext context;
    WebSite* site;
    QLineEdit* filename = nullptr;
    QCheckBox* enable = nullptr;
    QCheckBox* overwrite = nullptr;
    QPushButton* openbutton = nullptr;
};
