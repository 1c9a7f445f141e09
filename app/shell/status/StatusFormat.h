// StatusFormat: the sums and texts of the status bar and the Web Sites list, free of widgets.
#pragma once

#include <QString>

#include <ctime>

class Project;
class WebSite;

// The words the status bar's state pane shows for a project.
enum class ProjectStateWord { Idle, Loading, Mapping, Paused, Done };

// Idle, Loading and Mapping share one icon, Paused and Done the other.
enum class StateIcon { Active, Stopped };

QString StateWordText(ProjectStateWord word);
StateIcon StateIconFor(ProjectStateWord word);
// Loading and Mapping move the activity bar; the others reset it.
bool StateShowsActivity(ProjectStateWord word);

// Null project: Idle. Reads the sites' states under the project's site list lock.
ProjectStateWord ProjectState(const Project* project, bool loading);

struct ProjectTotals {
    long processed = 0;
    long known = 0;
    long bytes = 0;
    long links = 0;
    long errors = 0;
};

// Sums the counters of every web site; an Unloaded site has no file list left,
// so its processed files stand in for the files known. The counters are read
// without the sites' locks: each is one whole number, and a status line may
// mix moments.
ProjectTotals SumProjectTotals(const Project& project);

// part * 100 / whole in floating point, truncated; 0 for an empty whole.
int PercentOf(long part, long whole);

// The status bar panes 3 to 6.
QString FormatFilesPane(long processed, long known);
QString FormatBytesPane(long bytes);
QString FormatLinksPane(long links);
QString FormatErrorsPane(long errors);

// The columns of one Web Sites row.
QString FormatFilesColumn(const WebSite& site);
// The site's stored seconds, plus the running session while it is Mapping.
long SiteElapsedSeconds(const WebSite& site, std::time_t now);
// "HH:MM:SS" with the hours unbounded.
QString FormatElapsed(long seconds);
// Kilobytes shown for a byte count: nothing below one whole kilobyte.
double KilobytesOf(long bytes);
QString FormatKilobytes(long bytes);
QString FormatKilobytesPerSecond(long bytes, long seconds);
