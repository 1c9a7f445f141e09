// ElapsedTime: date text parsing and elapsed-time formatting for the project summary.
#include "app/reports/ElapsedTime.h"

#include "app/reports/ReportPage.h"

#include <cstdio>
#include <ctime>

bool ParseDateText(const std::string& text, std::int64_t& seconds) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char meridiem[3] = {0, 0, 0};
    int consumed = 0;
    const int fields = std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%n %2s", &month, &day, &year,
                                   &hour, &minute, &second, &consumed, meridiem);
    if (fields < 6) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1970 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    const std::string suffix = meridiem;
    if (suffix == "PM" || suffix == "pm") {
        if (hour < 1 || hour > 12) return false;
        if (hour != 12) hour += 12;
    } else if (suffix == "AM" || suffix == "am") {
        if (hour < 1 || hour > 12) return false;
        if (hour == 12) hour = 0;
    } else if (!suffix.empty()) {
        return false;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const std::time_t value = std::mktime(&local);
    if (value == static_cast<std::time_t>(-1)) return false;
    seconds = static_cast<std::int64_t>(value);
    return true;
}

std::string FormatElapsed(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t days = seconds / 86400;
    const std::int64_t rest = seconds % 86400;
    std::string clock = FormatText("%02d:%02d:%02d", static_cast<int>(rest / 3600),
                                   static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    if (days == 0) return clock;
    return FormatText("%lld %s ", static_cast<long long>(days), days == 1 ? "day" : "days") + clock;
}

std::string ElapsedText(const std::string& start, const std::string& end) {
    std::int64_t from = 0, to = 0;
    if (!ParseDateText(start, from) || !ParseDateText(end, to) || to < from) return "";
    return FormatElapsed(to - from);
}
