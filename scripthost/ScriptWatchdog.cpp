// ScriptWatchdog: the deadlines of the running script calls, watched from one thread.
#include "scripthost/ScriptWatchdog.h"

ScriptWatchdog& ScriptWatchdog::Instance() {
    static ScriptWatchdog watchdog;
    return watchdog;
}

ScriptWatchdog::ScriptWatchdog() : thread([this] { Watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        std::lock_guard guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

ScriptWatchdog::Ticket ScriptWatchdog::Arm(std::chrono::milliseconds limit,
                                           std::function<void()> interrupt) {
    Ticket ticket;
    {
        std::lock_guard guard(mutex);
        ticket = next++;
        entries[ticket] = {std::chrono::steady_clock::now() + limit, std::move(interrupt), false};
    }
    wake.notify_all();
    return ticket;
}

bool ScriptWatchdog::Disarm(Ticket ticket) {
    std::lock_guard guard(mutex);
    auto found = entries.find(ticket);
    if (found == entries.end()) return false;
    bool expired = found->second.expired;
    entries.erase(found);
    return expired;
}

void ScriptWatchdog::Watch() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        auto now = std::chrono::steady_clock::now();
        Entry* earliest = nullptr;
        for (auto& item : entries) {
            Entry& entry = item.second;
            if (entry.expired) continue;
            if (entry.deadline <= now) {
                // Under the lock, so that the call cannot end and free what
                // the action touches while it runs.
                entry.expired = true;
                if (entry.interrupt) entry.interrupt();
                continue;
            }
            if (!earliest || entry.deadline < earliest->deadline) earliest = &entry;
        }
        if (earliest) {
            // A copy: the entry may go while the lock is released.
            auto deadline = earliest->deadline;
            wake.wait_until(lock, deadline);
        } else {
            wake.wait(lock);
        }
    }
}
