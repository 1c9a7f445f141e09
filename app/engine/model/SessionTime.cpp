// SessionTime: a site's session timed from its first file to its end, against its time limit.
#include "app/engine/model/SessionTime.h"

#include "app/engine/model/WebSite.h"

#include <atomic>

namespace session_time {

namespace {
std::atomic<Clock::rep> minuteTicks{
    std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(1)).count()};
}

Clock::duration Minute() {
    return Clock::duration(minuteTicks.load());
}

void SetMinute(Clock::duration minute) {
    minuteTicks.store(minute.count());
}

} // namespace session_time

void WebSite::BeginSession() {
    starttime = std::time(nullptr);
    sessionbegan = session_time::Clock::now();
}

void WebSite::EndSession() {
    if (!sessionbegan) return;
    const std::time_t now = std::time(nullptr);
    seconds += static_cast<long>(now - starttime);
    starttime = now;
    sessionbegan.reset();
}

std::optional<session_time::Clock::duration> WebSite::SessionTimeLeft() const {
    if (settings.maxminutes == 0 || !sessionbegan) return std::nullopt;
    const session_time::Clock::duration limit = settings.maxminutes * session_time::Minute();
    return limit - (session_time::Clock::now() - *sessionbegan);
}
