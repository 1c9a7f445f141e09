// CWebSiteThread: one worker thread with its own event loop that crawls one web site.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/List.h"

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

class Project;
class QEventLoop;
class QObject;
class QTimer;
class WebSite;

// Commands arrive as queued calls on the thread's event loop, so they are
// handled between bursts of work. The object deletes itself once its thread
// has ended, on the thread that created it; that thread must run an event loop.
class LINKMOOR_ENGINE_API CWebSiteThread : public Node {
public:
    enum Command : long { kStart = 1, kContinue = 2, kPause = 3 };

    CWebSiteThread();
    ~CWebSiteThread() override;

    // Starts the thread and its event loop; false when it could not be made.
    bool CreateThread();
    void PostCommand(long command);
    // Ends the event loop; the object is deleted afterwards.
    void PostQuit();
    // Runs work on this thread between two files of the crawl, or as soon as its loop is idle.
    // Work handed over before the loop ends still runs before the thread does. False when the
    // thread has ended and took nothing.
    bool PostWork(std::function<void()> work);
    // Threads not yet deleted, for a clean exit.
    static long LiveCount();

    WebSite* site = nullptr;
    std::atomic<long> threadstate{0};
    unsigned timerid = 0;
    unsigned timerinterval = 1000;
    bool done = false;

private:
    void HandleCommand(long command);
    void ArmTimer();
    void Run();
    void Finish(long eventkind);
    void Tick();
    void RunPendingWork();

    void ThreadMain(std::promise<QObject*>& ready);

    // A plain thread running a Qt event loop of its own, rather than a QThread: its start and
    // end are then seen by ThreadSanitizer, which cannot look inside Qt's own library.
    std::thread worker;
    QObject* home = nullptr;    // lives in the creating thread; hears that the worker ended
    QObject* context = nullptr; // lives in the worker thread
    QEventLoop* loop = nullptr; // the worker's, while it runs
    QTimer* timer = nullptr;    // created and used in the worker thread
    std::mutex worklock;
    std::deque<std::function<void()>> pendingwork;
    bool acceptingwork = true;
};
