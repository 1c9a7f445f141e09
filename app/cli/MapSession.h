// MapSession: maps a project from the command line, following its threads until none is left.
#pragma once

#include "app/engine/model/SiteObserver.h"
#include "app/engine/model/SiteSnapshot.h"
#include "app/engine/run/ProjectRunner.h"

#include <atomic>
#include <string>

class Project;
class QTimer;

// Sites with a user name and no password from the keyring take
// LINKMOOR_PASSWORD or, on a terminal, what the user types at a prompt that
// does not echo; for this run and, once the project is saved, the keyring.
void SupplyPasswords(Project& project);

class MapSession : public SiteObserver {
public:
    MapSession(Project& project, std::string path);
    ~MapSession() override;

    // Starts (restart) or resumes the project and runs the event loop until
    // every thread has ended. Returns the process exit status.
    int Run(bool restart);
    // While mapping, the project is saved this often; 0 saves only at the end. The project's
    // autosaveminutes until set.
    void SetAutosaveSeconds(long seconds) { runner.SetAutosaveSeconds(seconds); }

    void SiteStateChanged(WebSite* site) override;
    void FileProcessed(WebSite* site, SiteFile* entry) override;
    void WebSiteCreated(WebSite* created) override;

private:
    void AfterStateChange(const SiteSnapshot& site);
    void Finished(const RunEnd& end);
    void Interrupt();
    void PrintProgress();
    bool Save();

    Project& project;
    std::string path;
    bool terminal;
    ProjectRunner runner;
    bool interrupted = false;
    int interrupts = 0;
    long startedAt = 0;
    std::atomic<long> filesDone{0};
    QTimer* progress = nullptr;
    int exitStatus = 0;
};
