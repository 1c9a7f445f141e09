// CommandState: what the window's commands depend on, read once for each update of them all.
#pragma once

#include "ConfigSettings.h"
#include "app/engine/model/SiteSnapshot.h"

class CChildView;
class Project;

struct CommandState {
    Project* project = nullptr;
    bool running = false;           // the project maps
    bool anyLoaded = false;         // some site of the project has its files loaded
    bool paused = true;             // nothing runs, or the user paused
    SiteId selected = SiteId::None; // the site of the web site bar
    const CChildView* active = nullptr;
    int activeview = kViewNone;
    bool textModified = false; // some Text view holds unsaved changes
    bool hasWindows = false;   // some view is open
};
