// ViewHost: all a view, a page of the project bar or the file actions may ask of the window that
// holds them. The frame implements it; nothing under views/ knows the frame itself.
#pragma once

#include "app/engine/access/SiteBrowse.h"

#include <QString>

class AppState;
class CChildView;
class FileActions;
class QAction;
class QComboBox;
class QWidget;

class ViewHost {
public:
    // The program's state: the open project, the settings, the file types, the server's port.
    virtual AppState& App() = 0;
    // The window: the parent of the views' dialogs.
    virtual QWidget* Window() = 0;

    // Opens a view of kind showing address; an open one of the kind is reused unless newWindow.
    // Null when the kind has no view.
    virtual CChildView* OpenView(int kind, const QString& address, bool newWindow) = 0;
    // The kind of the active view; kViewNone without one.
    virtual int ActiveViewKind() const = 0;
    // What every list offers on its files.
    virtual FileActions& Files() = 0;

    // The window's command of id (CommandIds.h), shown or triggered as the menu would; null for
    // none.
    virtual QAction* Action(int id) const = 0;
    // Brings every command's state up to date, after a view changed what it offers.
    virtual void UpdateCommands() = 0;
    // The message of the status bar's first pane.
    virtual void SetMessage(const QString& text) = 0;
    // The address bar; its items carry the view kind an address was shown in.
    virtual QComboBox* AddressBox() const = 0;

    // The site the web site bar shows, which the web site commands act on.
    virtual void SelectWebSite(SiteId site) = 0;
    // The directory selected in the project tree (site None without one), and showing one there.
    virtual NodeRef ProjectSelection() const = 0;
    virtual void ShowInProject(const NodeRef& directory) = 0;
    // A site changed outside its crawl: every view, the tree and the status tabs hear
    // Notice::SiteChanged.
    virtual void SiteUpdate(SiteId site) = 0;

protected:
    ~ViewHost() = default;
};
