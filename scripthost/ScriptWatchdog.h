// ScriptWatchdog: one thread that interrupts script calls running over their time limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// A call arms the watchdog before it runs and disarms it when it returns.
// When the limit passes first, the watchdog runs the call's interrupt action
// on its own thread; the action must be safe to run from another thread (such
// as QJSEngine::setInterrupted). An action never runs after Disarm returned.
class ScriptWatchdog {
public:
    using Ticket = unsigned long;

    static ScriptWatchdog& Instance();

    Ticket Arm(std::chrono::milliseconds limit, std::function<void()> interrupt);
    // True when the limit passed and the action ran.
    bool Disarm(Ticket ticket);

    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

private:
    ScriptWatchdog();
    void Watch();

    struct Entry {
        std::chrono::steady_clock::time_point deadline;
        std::function<void()> interrupt;
        bool expired = false;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::map<Ticket, Entry> entries;
    Ticket next = 1;
    bool stopping = false;
    std::thread thread;
};

// Arms the watchdog for one call and disarms it when it goes out of scope.
class ScriptTimeLimit {
public:
    ScriptTimeLimit(std::chrono::milliseconds limit, std::function<void()> interrupt)
        : ticket(ScriptWatchdog::Instance().Arm(limit, std::move(interrupt))) {}
    ~ScriptTimeLimit() { Stop(); }
    ScriptTimeLimit(const ScriptTimeLimit&) = delete;
    ScriptTimeLimit& operator=(const ScriptTimeLimit&) = delete;

    // Disarms now; true when the limit had passed. Later calls repeat the answer.
    bool Stop() {
        if (ticket) {
            expired = ScriptWatchdog::Instance().Disarm(ticket);
            ticket = 0;
        }
        return expired;
    }

private:
    ScriptWatchdog::Ticket ticket;
    bool expired = false;
};
