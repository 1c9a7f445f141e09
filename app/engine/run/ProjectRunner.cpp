// ProjectRunner: the run of a project as both front ends drive it, and the end-of-crawl rules.
#include "app/engine/run/ProjectRunner.h"

#include "app/engine/model/Project.h"
#include "app/engine/model/SiteState.h"
#include "app/engine/run/SiteThread.h"
#include "inet/InetFile.h"

#include <QTimer>

struct ProjectRunner::Timer {
    QTimer autosave;
};

ProjectRunner::ProjectRunner(Project& owned, SaveFunction saver, FinishedFunction onFinished)
    : project(owned), save(std::move(saver)), finished(std::move(onFinished)),
      timer(std::make_unique<Timer>()) {
    QObject::connect(&timer->autosave, &QTimer::timeout, [this] {
        if (project.IsIdle()) {
            timer->autosave.stop();
            return;
        }
        if (save) save(SaveReason::Periodic);
    });
}

ProjectRunner::~ProjectRunner() = default;

long ProjectRunner::AutosaveSeconds() const {
    return autosaveSeconds >= 0 ? autosaveSeconds : project.autosaveminutes * 60;
}

void ProjectRunner::SetAutosaveSeconds(long seconds) {
    autosaveSeconds = seconds;
    if (!project.IsIdle()) Started(true);
}

void ProjectRunner::SetThreadLimit(long threads) {
    project.maxthreads = threads;
}

bool ProjectRunner::IsRunning() const {
    return project.IsRunning();
}

long ProjectRunner::LiveWorkers() {
    return CWebSiteThread::LiveCount();
}

void ProjectRunner::Started(bool any) {
    paused = !any;
    const long seconds = AutosaveSeconds();
    // A crash, a kill or a power cut loses at most this much of a long crawl.
    if (any && seconds > 0)
        timer->autosave.start(static_cast<int>(seconds * 1000));
    else
        timer->autosave.stop();
}

bool ProjectRunner::Start() {
    project.Start();
    Started(project.IsRunning());
    return !paused;
}

bool ProjectRunner::Continue() {
    if (project.autoreset && project.AllInState(false, kStateMaskComplete)) {
        project.ResetAll(true);
        return Start();
    }
    project.Resume();
    Started(project.IsRunning());
    return !paused;
}

void ProjectRunner::Pause() {
    paused = true;
    project.PauseAll();
}

void ProjectRunner::Stop() {
    paused = true;
    timer->autosave.stop();
    project.PauseAll();
    project.StopAll();
}

void ProjectRunner::SiteReported(EndReaction reaction) {
    if (project.ManageThreads(!paused) != 0) return;
    if (reaction == EndReaction::React) {
        EndRun();
        return;
    }
    timer->autosave.stop();
    paused = true;
}

void ProjectRunner::EndRun() {
    timer->autosave.stop();
    paused = true;
    InetFile::GetDateString(project.enddate);
    RunEnd end;
    const bool done = project.AllInState(false, kStateMaskRunEnded);
    end.outcome = done ? RunOutcome::Done : RunOutcome::Paused;
    if (saveEveryEnd || (done ? project.autosavedone : project.autosavepaused)) {
        end.saved = save && save(SaveReason::RunEnded);
        end.saveFailed = !end.saved;
    }
    end.quit = done && project.autoquit;
    if (finished) finished(end);
}
