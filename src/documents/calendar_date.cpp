/*
 * Reads the system clock in local time as a calendar date and prints dates as day.month.year.
 */
#include "documents/calendar_date.hpp"

#include <cstdio>
#include <ctime>

namespace kavelo {

CalendarDate local_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The tm fields count years from 1900 and months from 0: tm_year 125 with tm_mon 0 is January
    // 2025.
    localtime_r(&now, &local);
    return CalendarDate{std::chrono::year{local.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string short_date_text(CalendarDate date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    return buffer;
}

}  // namespace kavelo
