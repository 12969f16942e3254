/*
 * Deals with absent and NaN values first, then clamps to the two bounds, so that the final cast
 * only sees numbers in range.
 */
#include "updater/check_timeout.hpp"

#include <cmath>

namespace kavelo::updater {

std::chrono::milliseconds check_timeout(std::optional<double> requested) {
    if (!requested || std::isnan(*requested)) return usual_check_timeout;
    if (*requested <= static_cast<double>(shortest_check_timeout.count())) return shortest_check_timeout;
    if (*requested >= static_cast<double>(longest_check_timeout.count())) return longest_check_timeout;
    // Drops the fraction: 1500.9 becomes 1500 ms.
    return std::chrono::milliseconds(static_cast<long long>(*requested));
}

}  // namespace kavelo::updater
