// CFindThread: the search's worker, batching its rows for the window and stopping on request.
#include "FindThread.h"

#include <set>

namespace {

using Clock = std::chrono::steady_clock;

// Progress reaches the window at most this often.
constexpr auto kBatchInterval = std::chrono::milliseconds(50);

std::mutex livelock;
std::set<CFindThread*>& Live() {
    static std::set<CFindThread*> live;
    return live;
}

} // namespace

CFindThread::CFindThread(const Project* searched, ProjectSearch::Query wanted, QObject* parent)
    : QThread(parent), project(searched), query(std::move(wanted)) {
    std::lock_guard guard(livelock);
    Live().insert(this);
}

CFindThread::~CFindThread() {
    Stop();
    std::lock_guard guard(livelock);
    Live().erase(this);
}

void CFindThread::Stop() {
    stop = true;
    wait();
}

void CFindThread::StopAll() {
    std::vector<CFindThread*> threads;
    {
        std::lock_guard guard(livelock);
        threads.assign(Live().begin(), Live().end());
    }
    // Threads are made and deleted on the window's thread only, as this runs: none goes away
    // meanwhile.
    for (CFindThread* thread : threads) {
        thread->abandoned = true;
        thread->Stop();
    }
}

int CFindThread::LiveCount() {
    std::lock_guard guard(livelock);
    int running = 0;
    for (const CFindThread* thread : Live())
        if (thread->isRunning()) ++running;
    return running;
}

std::vector<ProjectSearch::Match> CFindThread::TakeMatches() {
    std::lock_guard guard(pendinglock);
    announced = false;
    return std::exchange(pending, {});
}

void CFindThread::run() {
    if (!project) return;
    const ProjectSearch::Outcome outcome =
        ProjectSearch::Run(*project, query, stop,
                           {[this](ProjectSearch::Match&& match) { Found(std::move(match)); },
                            [this](long done, long total) { Progress(done, total); }});
    completed = outcome == ProjectSearch::Outcome::Completed && !stop;
}

void CFindThread::Found(ProjectSearch::Match&& match) {
    bool announce = false;
    {
        std::lock_guard guard(pendinglock);
        pending.push_back(std::move(match));
        announce = !announced;
        announced = true;
    }
    // One notice at a time: rows found before the window takes them go with it.
    if (announce) emit matchesReady();
}

void CFindThread::Progress(long done, long total) {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    const Clock::time_point now = Clock::now();
    if (percent != lastpercent && (now - lastprogress >= kBatchInterval || percent == 100)) {
        lastpercent = percent;
        lastprogress = now;
        emit progressed(static_cast<int>(done), static_cast<int>(total));
    }
}
