// CFindThread: runs one project search off the window's thread and hands its rows over in batches.
#pragma once

#include "app/engine/access/ProjectSearch.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

class Project;

// The rows and the progress reach the window through queued signals; the window takes the rows
// with TakeMatches. Whoever deletes the project first calls StopAll, which also joins: the search
// reads the project's sites until it ends.
class CFindThread : public QThread {
    Q_OBJECT
public:
    CFindThread(const Project* project, ProjectSearch::Query query, QObject* parent = nullptr);
    // Stops and joins.
    ~CFindThread() override;

    // Asks the search to stop and waits for its thread to end; the rows found stay to be taken.
    void Stop();
    // The search ran through every site without being stopped.
    bool Completed() const { return completed; }
    // StopAll ended it: its rows belong to a project that is going away.
    bool Abandoned() const { return abandoned; }
    std::vector<ProjectSearch::Match> TakeMatches();

    // Abandons and joins every search under way.
    static void StopAll();
    static int LiveCount();

signals:
    // Rows are waiting to be taken; not sent again until they have been.
    void matchesReady();
    void progressed(int done, int total);

protected:
    void run() override;

private:
    void Found(ProjectSearch::Match&& match);
    void Progress(long done, long total);

    const Project* project;
    const ProjectSearch::Query query;
    std::atomic<bool> stop{false};
    std::atomic<bool> abandoned{false};
    std::atomic<bool> completed{false};

    std::mutex pendinglock;
    std::vector<ProjectSearch::Match> pending;
    bool announced = false; // a matchesReady is on its way and pending not taken yet

    // Touched by the worker only.
    std::chrono::steady_clock::time_point lastprogress;
    int lastpercent = -1;
};
