// MenuLayout: where each of the window's commands sits in the menu bar and on the main tool bar.
#pragma once

#include "CommandIds.h"

class CommandTable;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

// The show/hide commands of the bars and docks, in menu order.
inline constexpr int kBarCommands[] = {Cmd::ToolBar,    Cmd::WebSiteBar,  Cmd::AddressBar,
                                       Cmd::BrowserBar, Cmd::ProjectTabs, Cmd::WebSiteTabs,
                                       Cmd::StatusBar};

// A tool button for action with menu dropping down: from an arrow of its own, or from the whole
// button when wholeMenu.
QToolButton* DropButton(QWidget* parent, QAction* action, QMenu* menu, bool wholeMenu);

// The main tool bar's buttons, with reports in its Export drop-down; its menus belong to window.
void FillMainToolBar(QToolBar* bar, const CommandTable& commands, QMenu* reports, QWidget* window);

// Every version of the menu bar carries the same core menus; the active view's kind adds what acts
// on its document. Returns the Web Site menu, which the web site tabs offer too.
QMenu* FillMenuBar(QMenuBar* bar, const CommandTable& commands, QMenu* reports, int activeview);
