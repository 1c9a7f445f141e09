// StatusFormat: the sums and texts of the status bar and the Web Sites list, free of widgets.
#pragma once

#include "app/engine/model/SiteSnapshot.h"

#include <QString>

#include <ctime>

class Project;

// The words the status bar's state pane shows for a project.
enum class ProjectStateWord { Idle, Loading, Mapping, Paused, Done };

// Idle, Loading and Mapping share one icon, Paused and Done the other.
enum class StateIcon { Active, Stopped };

QString StateWordText(ProjectStateWord word);
StateIcon StateIconFor(ProjectStateWord word);
// Loading and Mapping move the activity bar; the others reset it.
bool StateShowsActivity(ProjectStateWord word);

// Null project: Idle. Reads the sites' snapshots.
ProjectStateWord ProjectState(const Project* project, bool loading);

struct ProjectTotals {
    long processed = 0;
    long known = 0;
    long bytes = 0;
    long links = 0;
    long errors = 0;
};

// Sums the snapshots of every web site; an Unloaded site has no file list left,
// so its processed files stand in for the files known. Each site's figures are
// of one moment, the sites' of different ones.
ProjectTotals SumProjectTotals(const Project& project);

// part * 100 / whole in floating point, truncated; 0 for an empty whole.
int PercentOf(long part, long whole);

// The status bar panes 3 to 6.
QString FormatFilesPane(long processed, long known);
QString FormatBytesPane(long bytes);
QString FormatLinksPane(long links);
QString FormatErrorsPane(long errors);

// The columns of one Web Sites row.
QString FormatFilesColumn(const SiteSnapshot& site);
// The site's stored seconds, plus the running session while it is Mapping.
long SiteElapsedSeconds(const SiteSnapshot& site, std::time_t now);
// "HH:MM:SS" with the hours unbounded.
QString FormatElapsed(long seconds);
// Kilobytes shown for a byte count: nothing below one whole kilobyte.
double KilobytesOf(long bytes);
QString FormatKilobytes(long bytes);
QString FormatKilobytesPerSecond(long bytes, long seconds);
