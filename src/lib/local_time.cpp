/*
 * Turns a point in time into local date and time text. Both public functions first call
 * split_local, which has libc break down the whole seconds and carries the nanoseconds beside
 * them, since std::tm has no place for fractions.
 */
#include "lib/local_time.hpp"

#include <ctime>
#include <cstdio>
#include <cstdlib>

namespace kavelo {

namespace {

struct LocalParts {
    std::tm tm{};
    long nanoseconds = 0;
};

LocalParts split_local(TimePoint when) {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<nanoseconds>(when.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
    auto rest = since_epoch - seconds;
    // duration_cast truncates toward zero, so a time before 1970 can leave a negative rest. For
    // -0.25 s, seconds 0 and rest -0.25 s become -1 and 0.75 s, which keeps nanoseconds between 0
    // and 999999999.
    if (rest.count() < 0) {
        seconds -= std::chrono::seconds(1);
        rest += std::chrono::seconds(1);
    }
    LocalParts parts;
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    localtime_r(&t, &parts.tm);
    parts.nanoseconds = static_cast<long>(rest.count());
    return parts;
}

}  // namespace

std::string format_local_time(const char* strftime_format, TimePoint when) {
    const LocalParts parts = split_local(when);
    char buffer[256];
    // strftime returns 0 when the text does not fit the buffer, and the result is then empty.
    const size_t length = std::strftime(buffer, sizeof buffer, strftime_format, &parts.tm);
    return std::string(buffer, length);
}

std::string rfc3339_local(TimePoint when) {
    const LocalParts parts = split_local(when);
    char date_time[64];
    std::strftime(date_time, sizeof date_time, "%Y-%m-%dT%H:%M:%S", &parts.tm);
    std::string out = date_time;

    char fraction[32] = "";
    const long ns = parts.nanoseconds;
    if (ns != 0) {
        // The shortest group of three that loses nothing is taken: 250000000 ns gives ".250",
        // 1500000 ns gives ".001500".
        if (ns % 1'000'000 == 0) {
            std::snprintf(fraction, sizeof fraction, ".%03ld", ns / 1'000'000);
        } else if (ns % 1'000 == 0) {
            std::snprintf(fraction, sizeof fraction, ".%06ld", ns / 1'000);
        } else {
            std::snprintf(fraction, sizeof fraction, ".%09ld", ns);
        }
    }
    out += fraction;

    // tm_gmtoff counts seconds east of UTC: -12600 gives -210 minutes and "-03:30". The sign is
    // written separately because the hours alone would lose it for "-00:30".
    const long offset_minutes = parts.tm.tm_gmtoff / 60;
    const long magnitude = std::labs(offset_minutes);
    char offset[32];
    std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", offset_minutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    out += offset;
    return out;
}

}  // namespace kavelo
