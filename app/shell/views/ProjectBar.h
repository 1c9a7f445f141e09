// CProjectBar: the pages beside the views: tasks, the project tree, bookmarks and help.
#pragma once

#include "app/engine/SiteBrowse.h"

#include <QWidget>

class CMainFrame;
class CSpiderApp;
class ORVTabCtrl;
class QLabel;

class CProjectBar : public QWidget {
    Q_OBJECT
public:
    enum Page { TasksPage = 0, ProjectPage = 1, BookmarksPage = 2, HelpPage = 3 };

    CProjectBar(CMainFrame* frame, CSpiderApp* app, QWidget* parent = nullptr);

    // The frame's notices: 1 forget the project, 2 show it again, 3 a site changed.
    void ViewNotice(int code, SiteId site);
    void SelectTab(int page);
    int CurrentTab() const;
    // A site that unloaded its files keeps its item, without children.
    void RemoveSiteItems(SiteId site);
    // Expands the tree down to the directory and selects it.
    void ShowNode(const NodeRef& directory);
    // The directory of the current selection: a site's root, a directory, a page's directory.
    NodeRef SelectedNode() const;

private:
    CMainFrame* frame;
    CSpiderApp* app;
    ORVTabCtrl* tabs = nullptr;
    QLabel* summary = nullptr;
};
