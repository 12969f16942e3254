#include "pdf/pdfa/time_limit.hpp"

#include <cmath>

namespace kavelo {

namespace {

// Seconds of one core for each kind of work, the slowest rates measured
// with Ghostscript 10.00 (bench/pdfa_time_limit.sh; see bench/README.md).
constexpr double seconds_per_page = 0.01;
constexpr double seconds_per_content_byte = 1.0e-6;
constexpr double seconds_per_image_sample = 1.0e-7;
constexpr double seconds_per_passed_through_sample = 1.0e-8;
constexpr double seconds_per_picture_pixel = 1.0e-7;
constexpr double seconds_per_picture_content_byte = 2.0e-5;
constexpr double seconds_per_font = 0.05;

constexpr std::chrono::seconds base{60};
// How many times the estimate a conversion may take: a busy machine gives
// Ghostscript a share of a core, not a whole one.
constexpr double busy_factor = 4;

}  // namespace

double estimated_ghostscript_seconds(const GhostscriptWorkload& work) {
    return seconds_per_page * static_cast<double>(work.pages) +
           seconds_per_content_byte * static_cast<double>(work.content_bytes) +
           seconds_per_image_sample * static_cast<double>(work.image_samples) +
           seconds_per_passed_through_sample * static_cast<double>(work.passed_through_image_samples) +
           seconds_per_picture_pixel * static_cast<double>(work.picture_pixels) +
           seconds_per_picture_content_byte * static_cast<double>(work.picture_content_bytes) +
           seconds_per_font * static_cast<double>(work.fonts);
}

std::chrono::seconds pdfa_time_limit(const GhostscriptWorkload& work) {
    const double extra = std::ceil(busy_factor * estimated_ghostscript_seconds(work));
    // A week at most: beyond that the count means nothing any more.
    constexpr double longest = 7 * 24 * 3600.0;
    return base + std::chrono::seconds(static_cast<long long>(extra < longest ? extra : longest));
}

std::string time_limit_text(std::chrono::seconds limit) {
    if (limit <= std::chrono::seconds(120)) return std::to_string(limit.count()) + " Sekunden";
    return std::to_string((limit.count() + 59) / 60) + " Minuten";
}

}  // namespace kavelo
