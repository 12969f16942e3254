// The time-out of an update check that the page asks for, kept within a sane
// range: a missing or non-numeric value means the usual 15 s, and no value
// (0, a negative number, a huge one) switches the limit off.
#pragma once

#include <chrono>
#include <optional>

namespace kavelo::updater {

inline constexpr std::chrono::milliseconds usual_check_timeout{15000};
inline constexpr std::chrono::milliseconds shortest_check_timeout{1000};
inline constexpr std::chrono::milliseconds longest_check_timeout{120000};

// requested: the page's value in milliseconds, none when it gave no number.
std::chrono::milliseconds check_timeout(std::optional<double> requested);

}  // namespace kavelo::updater
