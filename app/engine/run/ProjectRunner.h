// ProjectRunner: starts, continues, pauses and stops a project's site threads, and decides what
// the end of a crawl does (save, quit, the outcome), once for every front end.
#pragma once

#include "LinkmoorEngineExport.h"

#include <functional>
#include <memory>

class Project;

enum class RunOutcome {
    Done,   // every site ended: its session, its site, unloaded or in error
    Paused, // the user paused, or a site is left that could go on
};

// Why the runner asks for the project to be saved.
enum class SaveReason {
    Periodic, // autosaveminutes while mapping: the crawl goes on changing the project
    RunEnded, // autosavedone or autosavepaused at the end of a run
};

// What the end of a run did, and what it asks of the front end.
struct RunEnd {
    RunOutcome outcome = RunOutcome::Paused;
    bool saved = false;      // the end of the run saved the project
    bool saveFailed = false; // a save was due and failed
    bool quit = false;       // done with autoquit: close, without "Done!"
};

// What a report with no thread left does.
enum class EndReaction {
    React, // the run ends: saves as the project asks, and the front end is told
    Skip,  // the front end is closing: the threads are retired, and nothing else happens
};

// Every call is made on the thread that owns the project, which is also the thread the workers'
// reports are brought to; a Qt event loop runs there for the automatic saves.
class LINKMOOR_ENGINE_API ProjectRunner {
public:
    using SaveFunction = std::function<bool(SaveReason)>;
    using FinishedFunction = std::function<void(const RunEnd&)>;

    ProjectRunner(Project& project, SaveFunction save, FinishedFunction finished);
    ProjectRunner(const ProjectRunner&) = delete;
    ProjectRunner& operator=(const ProjectRunner&) = delete;
    ~ProjectRunner();

    // Starts every site from the beginning. False when no thread started.
    bool Start();
    // Continues every site that can go on; a project whose sites are all complete and that is
    // set to reset starts afresh. False when no thread started.
    bool Continue();
    // Asks every site to stop; the run ends once their threads report it.
    void Pause();
    // Asks every site to stop and forgets their threads at once (closing, leaving).
    void Stop();
    // At most this many sites at once.
    void SetThreadLimit(long threads);
    // While sites run the project is saved this often; 0 never. Until set, autosaveminutes.
    void SetAutosaveSeconds(long seconds);
    long AutosaveSeconds() const;
    // Every end of a run saves, whatever autosavedone and autosavepaused say: what the command
    // line promises. Until set, they decide, as in the desktop program.
    void SetSaveEveryRunEnd(bool always) { saveEveryEnd = always; }

    bool IsPaused() const { return paused; }
    bool IsRunning() const;
    // Site threads of every project whose objects still exist: a stopped thread ends through
    // its event loop, and what it crawled must outlive it.
    static long LiveWorkers();

    // Call whenever a worker reports a state change or a new web site: retires ended threads,
    // starts more unless paused, and ends the run when none is left.
    void SiteReported(EndReaction reaction = EndReaction::React);

private:
    struct Timer;
    void Started(bool any);
    void EndRun();

    Project& project;
    SaveFunction save;
    FinishedFunction finished;
    std::unique_ptr<Timer> timer;
    long autosaveSeconds = -1;
    bool paused = true;
    bool saveEveryEnd = false;
};
