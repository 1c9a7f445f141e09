// CSiteListPanel: a project's web sites as a list with Add, Edit, Remove and Clear.
#pragma once

#include "DialogContext.h"
#include "app/engine/model/SiteSnapshot.h"

#include <QWidget>

#include <functional>

class CWebSiteDlg;
class Project;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class WebSite;

// The list works on the project's sites at once; its rows keep the sites'
// identities. Sites are destroyed only after the views were told to forget
// them (ClearViews).
class CSiteListPanel : public QWidget {
    Q_OBJECT
public:
    // The two dialogs with such a list word their questions differently and
    // differ in telling about a URL that cannot be used.
    enum class Flavour { ProjectSettings, WebSites };

    CSiteListPanel(const DialogContext& context, Flavour flavour, QWidget* parent = nullptr);

    void SetProject(Project* project);
    // Rows for every site of the project.
    void Fill();
    // With allowed false every button is disabled (a project without a name).
    void SetAllowed(bool allowed);
    void UpdateButtons();

    // Asked before Add opens its dialog; false stops it.
    std::function<bool()> beforeadd;

    // Adds a site as the Add dialog describes it, with the rules of adding a
    // site to a project: the URL must normalise, its root must be new to the
    // project (compared with case), the template's settings or the
    // application's file types are given. Null when refused.
    WebSite* AddSite(const CWebSiteDlg& values);
    // Gives a site a new URL and scope from its dialog, as a double click
    // does after its question; false when refused (the site stays as it was).
    bool ChangeSite(SiteId site, const CWebSiteDlg& values);

    SiteId SiteOfRow(int row) const;
    QListWidget* List() const { return list; }

    // Sites were edited, removed or cleared.
    bool changed = false;
    // A site was added.
    bool added = false;

public slots:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClear();
    void OnRowDoubleClicked(QListWidgetItem* item);

private:
    void InsertRow(SiteId site, const QString& name);
    int RowOfSite(SiteId site) const;
    // Puts the site's row where its name now sorts; a site that is gone loses its row.
    void RefreshRowOf(SiteId site);
    void ForgetInViews();

    DialogContext context;
    Flavour flavour;
    Project* project = nullptr;
    bool allowed = true;
    QListWidget* list = nullptr;
    QPushButton* addbutton = nullptr;
    QPushButton* editbutton = nullptr;
    QPushButton* removebutton = nullptr;
    QPushButton* clearbutton = nullptr;
};
