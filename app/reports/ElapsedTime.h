// ElapsedTime: reading the stored date texts back and showing the time between two of them.
#pragma once

#include "LinkmoorReportsExport.h"

#include <cstdint>
#include <string>

// Reads a date text as the date-string operation writes it ("M/D/YYYY
// h:mm:ss AM", a 24-hour time without AM/PM also reads) as local time, into
// seconds since the epoch. False for an empty or malformed text.
LINKMOOR_REPORTS_API bool ParseDateText(const std::string& text, std::int64_t& seconds);

// "HH:MM:SS", preceded by "1 day " or "N days " once it passes a day.
LINKMOOR_REPORTS_API std::string FormatElapsed(std::int64_t seconds);

// The run time from start to end; empty when either is missing or
// unreadable, or when the end comes before the start (a run still going).
LINKMOOR_REPORTS_API std::string ElapsedText(const std::string& start, const std::string& end);
