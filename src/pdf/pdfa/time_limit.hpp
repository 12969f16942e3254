// How long Ghostscript may take to convert one file to PDF/A-1b: the time
// its work would take on a slow core, several times over, so that a file
// that Ghostscript converts is never cut off, also on a busy machine, while
// a file that makes Ghostscript hang is given up in bounded time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kavelo {

// What costs Ghostscript time in a file (pdf/pdfa/ghostscript_workload.hpp).
struct GhostscriptWorkload {
    std::uint64_t pages = 0;
    // Content that Ghostscript interprets, decoded: the pages' own, and that
    // of the forms, patterns and glyphs they draw, counted on every page.
    std::uint64_t content_bytes = 0;
    // Samples of the images drawn (width × height × colour components), on
    // every page that draws them; those stored as JPEG or JPEG 2000, which
    // Ghostscript passes through, apart.
    std::uint64_t image_samples = 0;
    std::uint64_t passed_through_image_samples = 0;
    // Pages that draw with transparency become pictures at 300 dpi: their
    // pixels, and their content and image samples again, since every object
    // on them is composited into the picture, the larger the more it covers.
    std::uint64_t picture_pixels = 0;
    std::uint64_t picture_content_bytes = 0;
    std::uint64_t picture_image_samples = 0;
    // Fonts, each counted once: Ghostscript reads and embeds each.
    std::uint64_t fonts = 0;

    bool operator==(const GhostscriptWorkload& other) const {
        return pages == other.pages && content_bytes == other.content_bytes && image_samples == other.image_samples &&
               passed_through_image_samples == other.passed_through_image_samples &&
               picture_pixels == other.picture_pixels && picture_content_bytes == other.picture_content_bytes &&
               picture_image_samples == other.picture_image_samples && fonts == other.fonts;
    }
};

// The seconds of one core that the work takes Ghostscript, at rates above
// the slowest measured for each kind of work (see bench/README.md).
double estimated_ghostscript_seconds(const GhostscriptWorkload& work);

// The time limit: one minute, plus four times the estimated seconds
// (rounded up to whole seconds), at most a week.
std::chrono::seconds pdfa_time_limit(const GhostscriptWorkload& work);

// The limit in words: "62 Sekunden" up to two minutes, else whole minutes
// rounded up ("30 Minuten").
std::string time_limit_text(std::chrono::seconds limit);

}  // namespace kavelo
