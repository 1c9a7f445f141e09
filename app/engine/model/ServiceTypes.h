// The service type a record carries before its URL has been classified.
#pragma once

// Same value as the URL utilities' "unknown scheme".
inline constexpr unsigned long kRecordServiceUnknown = 0x1000;
