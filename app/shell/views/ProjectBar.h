// CProjectBar: the pages beside the views: tasks, the project tree, bookmarks and help.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QModelIndex>
#include <QWidget>

class AppState;
class CBookmarksPage;
class CHelpPage;
class CProjectTree;
class CTasksPage;
class ORVTabCtrl;
class ViewHost;

class CProjectBar : public QWidget {
    Q_OBJECT
public:
    enum Page { TasksPage = 0, ProjectPage = 1, BookmarksPage = 2, HelpPage = 3 };

    explicit CProjectBar(ViewHost& host, QWidget* parent = nullptr);

    // The frame's notices: Notice::Forget the project, Show it again, SiteChanged.
    void ViewNotice(int code, SiteId site);
    // Shows the page and refreshes it.
    void SelectTab(int page);
    int CurrentTab() const;
    // A site that unloaded its files keeps its item, without children.
    void RemoveSiteItems(SiteId site);
    // Expands the tree down to the directory and selects it.
    void ShowNode(const NodeRef& directory);
    // The directory of the current selection: a site's root, a directory, a page's directory.
    NodeRef SelectedNode() const;
    // Opens the root of a site in the tree, as a user expanding its item would.
    QModelIndex OpenSite(SiteId site);

    CTasksPage* Tasks() const { return tasks; }
    CProjectTree* Tree() const { return tree; }
    CBookmarksPage* Bookmarks() const { return bookmarks; }
    CHelpPage* Help() const { return help; }
    ORVTabCtrl* Tabs() const { return tabs; }

private:
    void RefreshPage(int page);

    AppState& app;
    ORVTabCtrl* tabs = nullptr;
    CTasksPage* tasks = nullptr;
    CProjectTree* tree = nullptr;
    CBookmarksPage* bookmarks = nullptr;
    CHelpPage* help = nullptr;
};
