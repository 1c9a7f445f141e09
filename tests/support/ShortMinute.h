// ShortMinute: a minute of the sites' time limit made as short as a test needs, for its lifetime.
#pragma once

#include "app/engine/model/SessionTime.h"

#include <chrono>

namespace test_support {

class ShortMinute {
public:
    explicit ShortMinute(std::chrono::milliseconds minute) { session_time::SetMinute(minute); }
    ~ShortMinute() { session_time::SetMinute(std::chrono::minutes(1)); }
    ShortMinute(const ShortMinute&) = delete;
    ShortMinute& operator=(const ShortMinute&) = delete;
};

} // namespace test_support
