// StatusFormat: the sums and texts of the status bar and the Web Sites list.
#include "status/StatusFormat.h"

#include "app/engine/model/Project.h"
#include "app/engine/model/SiteState.h"

QString StateWordText(ProjectStateWord word) {
    switch (word) {
    case ProjectStateWord::Loading:
        return QStringLiteral("Loading...");
    case ProjectStateWord::Mapping:
        return QStringLiteral("Mapping");
    case ProjectStateWord::Paused:
        return QStringLiteral("Paused");
    case ProjectStateWord::Done:
        return QStringLiteral("Done");
    case ProjectStateWord::Idle:
        break;
    }
    return QStringLiteral("Idle");
}

StateIcon StateIconFor(ProjectStateWord word) {
    return word == ProjectStateWord::Paused || word == ProjectStateWord::Done ? StateIcon::Stopped
                                                                              : StateIcon::Active;
}

bool StateShowsActivity(ProjectStateWord word) {
    return word == ProjectStateWord::Loading || word == ProjectStateWord::Mapping;
}

ProjectStateWord ProjectState(const Project* project, bool loading) {
    if (!project) return ProjectStateWord::Idle;
    if (loading) return ProjectStateWord::Loading;
    if (project->IsRunning()) return ProjectStateWord::Mapping;
    for (const SiteSnapshot& site : project->Snapshots())
        if (!(site.state & kStateMaskFinished)) return ProjectStateWord::Paused;
    return ProjectStateWord::Done;
}

ProjectTotals SumProjectTotals(const Project& project) {
    ProjectTotals totals;
    for (const SiteSnapshot& site : project.Snapshots()) {
        totals.processed += site.files;
        totals.known += site.state == kStateUnloaded ? site.files : site.entries;
        totals.bytes += site.totalbytes;
        totals.links += site.links;
        totals.errors += site.errors;
    }
    return totals;
}

int PercentOf(long part, long whole) {
    if (whole == 0) return 0;
    return static_cast<int>(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
}

QString FormatFilesPane(long processed, long known) {
    return QString::asprintf("%ld of %ld Files (%d%%)", processed, known,
                             PercentOf(processed, known));
}

QString FormatBytesPane(long bytes) {
    // A project passes 2 GB easily, so the count is not cut to an int.
    return QString::asprintf("%ld Bytes, %.1fK", bytes, static_cast<double>(bytes) / 1024.0);
}

QString FormatLinksPane(long links) {
    return QString::asprintf("%ld Links", links);
}

QString FormatErrorsPane(long errors) {
    return QString::asprintf("%ld Errors", errors);
}

QString FormatFilesColumn(const SiteSnapshot& site) {
    const long entries = site.entries;
    long known = entries;
    if (entries == 0 && site.state == kStateUnloaded) known = site.files;
    return QString::asprintf("%ld of %ld (%d%%)", site.files, known, PercentOf(site.files, known));
}

long SiteElapsedSeconds(const SiteSnapshot& site, std::time_t now) {
    long total = site.seconds;
    if (site.state == kStateMapping && site.starttime != 0 && now > site.starttime)
        total += static_cast<long>(now - site.starttime);
    return total < 0 ? 0 : total;
}

QString FormatElapsed(long seconds) {
    if (seconds < 0) seconds = 0;
    return QString::asprintf("%02ld:%02ld:%02ld", seconds / 3600, (seconds % 3600) / 60,
                             seconds % 60);
}

double KilobytesOf(long bytes) {
    return bytes >= 1024 ? static_cast<double>(bytes) / 1024.0 : 0.0;
}

QString FormatKilobytes(long bytes) {
    return QString::asprintf("%.1fK", KilobytesOf(bytes));
}

QString FormatKilobytesPerSecond(long bytes, long seconds) {
    if (seconds <= 0) return QStringLiteral("0.0K");
    return QString::asprintf("%.1fK", KilobytesOf(bytes) / static_cast<double>(seconds));
}
