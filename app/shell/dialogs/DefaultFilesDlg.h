// CDefaultFilesDlg: the file names a site tries in every directory, changed at once on Ok.
#pragma once

#include "uictl/DialogExt.h"

class QListWidget;
class QPushButton;
class WebSite;

// Ok gives the site the list as it stands; any other way out changes nothing.
class CDefaultFilesDlg : public CDialogExt {
    Q_OBJECT
public:
    CDefaultFilesDlg(WebSite* site, QWidget* parent = nullptr);

    QListWidget* List() const { return list; }
    // Adds a row unless the list holds the name already (compared without case).
    bool AddName(const QString& name);

public slots:
    void OnAdd();
    void OnRemove();
    void OnClear();
    void accept() override;

private:
    void UpdateButtons();

    WebSite* site;
    QListWidget* list = nullptr;
    QPushButton* removebutton = nullptr;
    QPushButton* clearbutton = nullptr;
};
