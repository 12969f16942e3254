// Calendar dates of the deed texts: today's local date and the short form.
#pragma once

#include <chrono>
#include <string>

namespace kavelo {

using CalendarDate = std::chrono::year_month_day;

// Today's date in the local time zone.
CalendarDate local_today();

// "%d.%m.%Y": two-digit day and month, four-digit year, e.g. "01.02.1950".
std::string short_date_text(CalendarDate date);

}  // namespace kavelo
