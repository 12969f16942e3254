// Local date and time texts (the system's time zone, through libc).
#pragma once

#include <chrono>
#include <string>

namespace kavelo {

using TimePoint = std::chrono::system_clock::time_point;

// strftime form in local time, e.g. "%Y%m%d-%H%M%S".
std::string format_local_time(const char* strftime_format, TimePoint when);

// RFC 3339 in local time with the offset as +hh:mm/-hh:mm (never "Z") and
// 0, 3, 6 or 9 fraction digits, as many as the non-zero digits need.
std::string rfc3339_local(TimePoint when);

}  // namespace kavelo
