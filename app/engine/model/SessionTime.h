// SessionTime: the length of a minute of a site's time limit, which tests may shorten.
#pragma once

#include "LinkmoorEngineExport.h"

#include <chrono>

namespace session_time {

using Clock = std::chrono::steady_clock;

// A minute of `maxminutes`: sixty seconds, unless a test shortened it to see the limit work
// within seconds. Read by every site's worker.
LINKMOOR_ENGINE_API Clock::duration Minute();
LINKMOOR_ENGINE_API void SetMinute(Clock::duration minute);

} // namespace session_time
