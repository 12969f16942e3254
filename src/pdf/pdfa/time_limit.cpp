#include "pdf/pdfa/time_limit.hpp"

#include <cmath>

namespace kavelo {

namespace {

// Seconds of one core for each kind of work, above the slowest rates
// measured with Ghostscript 10.00 on the files of bench/make_heavy_files.sh
// and bench/make_scans.sh (see bench/README.md): a page 5 ms (blank pages
// 3 ms, 1,000 pages of text 10.5 s with their content); a byte of decoded
// content 1 us (1,000,000 rectangles, 31.5 MB: 8.1 s); an image sample
// decoded and compressed anew 20 ns (the RGB scan: 16 ns), one passed
// through as JPEG 3 ns (1.5 ns); on a page that becomes a picture, a pixel
// 35 ns (100 A4 pages: 30.6 s), a byte of content 12 us more (400,000
// half-transparent rectangles of up to 120 pt, 12.6 MB: 144 s) and an
// image sample 30 ns more (a 3000 x 2000 photo with a soft mask: 1.3 s); a
// font 20 ms (40 TrueType fonts: 0.6 s with their pages).
constexpr double seconds_per_page = 0.005;
constexpr double seconds_per_content_byte = 1.0e-6;
constexpr double seconds_per_image_sample = 2.0e-8;
constexpr double seconds_per_passed_through_sample = 3.0e-9;
constexpr double seconds_per_picture_pixel = 3.5e-8;
constexpr double seconds_per_picture_content_byte = 1.2e-5;
constexpr double seconds_per_picture_image_sample = 3.0e-8;
constexpr double seconds_per_font = 0.02;

constexpr std::chrono::seconds base{60};
// How many times the estimate a conversion may take: on a busy machine
// Ghostscript gets a share of a core, not a whole one (a quarter still
// finishes), and an office's computer may be slower than the one measured.
constexpr double busy_factor = 4;

}  // namespace

double estimated_ghostscript_seconds(const GhostscriptWorkload& work) {
    return seconds_per_page * static_cast<double>(work.pages) +
           seconds_per_content_byte * static_cast<double>(work.content_bytes) +
           seconds_per_image_sample * static_cast<double>(work.image_samples) +
           seconds_per_passed_through_sample * static_cast<double>(work.passed_through_image_samples) +
           seconds_per_picture_pixel * static_cast<double>(work.picture_pixels) +
           seconds_per_picture_content_byte * static_cast<double>(work.picture_content_bytes) +
           seconds_per_picture_image_sample * static_cast<double>(work.picture_image_samples) +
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
