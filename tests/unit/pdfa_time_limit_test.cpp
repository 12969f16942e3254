// The conversion's time limit: one minute plus four times the seconds that
// the work is estimated to take Ghostscript.
#include <gtest/gtest.h>

#include "pdf/pdfa/time_limit.hpp"

using namespace kavelo;
using std::chrono::seconds;

namespace {

GhostscriptWorkload work(std::uint64_t pages, std::uint64_t content, std::uint64_t samples, std::uint64_t passed,
                         std::uint64_t pixels, std::uint64_t picture_content, std::uint64_t picture_samples,
                         std::uint64_t fonts) {
    GhostscriptWorkload w;
    w.pages = pages;
    w.content_bytes = content;
    w.image_samples = samples;
    w.passed_through_image_samples = passed;
    w.picture_pixels = pixels;
    w.picture_content_bytes = picture_content;
    w.picture_image_samples = picture_samples;
    w.fonts = fonts;
    return w;
}

}  // namespace

// Worked out by hand with the rates: 5 ms a page, 1 us a content byte, 20 ns
// an image sample, 3 ns one passed through, on a picture 35 ns a pixel,
// 12 us a content byte and 30 ns an image sample more, 20 ms a font.
TEST(PdfaTimeLimit, OneMinuteAndFourTimesTheEstimatedWork) {
    const struct {
        const char* what;
        GhostscriptWorkload work;
        seconds expected;
    } cases[] = {
        {"nothing", work(0, 0, 0, 0, 0, 0, 0, 0), seconds(60)},
        // 0.005 + 0.004096 + 0.02 = 0.029096; times 4 is 0.116, a second.
        {"a page of text", work(1, 4096, 0, 0, 0, 0, 0, 1), seconds(61)},
        // 40 fonts: 0.8 s, times 4 is 3.2, four seconds.
        {"fonts", work(0, 0, 0, 0, 0, 0, 0, 40), seconds(64)},
        // The plan of 400,000 half-transparent rectangles: 0.005 +
        // 12.603519 + 17,410,104 x 35 ns (0.609354) + 12,603,519 x 12 us
        // (151.242228) = 164.460101; times 4 is 657.84, 658 s.
        {"transparent plan", work(1, 12603519, 0, 0, 17410104, 12603519, 0, 0), seconds(718)},
        // The RGB scan of 500 pages: 2.5 + 0.025 + 13,053,480,000 x 20 ns
        // (261.0696) = 263.5946; times 4 is 1054.38, 1055 s.
        {"scan", work(500, 25000, 13053480000ULL, 0, 0, 0, 0, 0), seconds(1115)},
        // The JPEG scan: 2.5 + 0.025 + 13,053,480,000 x 3 ns (39.16044) =
        // 41.68544; times 4 is 166.74, 167 s.
        {"JPEG scan", work(500, 25000, 0, 13053480000ULL, 0, 0, 0, 0), seconds(227)},
        // A photo of 3000 x 2000 with its soft mask on a picture of A4
        // landscape: 0.005 + 24,000,000 x (20 + 30) ns (1.2) + 8,697,743 x
        // 35 ns (0.304421) = 1.509421; times 4 is 6.04, 7 s.
        {"soft mask", work(1, 0, 24000000, 0, 8697743, 0, 24000000, 0), seconds(67)},
        // Beyond any real file: a week at most.
        {"endless", work(1, 1000000000000000ULL, 0, 0, 0, 0, 0, 0), seconds(60 + 7 * 24 * 3600)},
    };
    for (const auto& c : cases) EXPECT_EQ(pdfa_time_limit(c.work), c.expected) << c.what;
    EXPECT_NEAR(estimated_ghostscript_seconds(work(1, 12603519, 0, 0, 17410104, 12603519, 0, 0)), 164.460101, 1e-6);
}

TEST(PdfaTimeLimit, InWords) {
    const struct {
        seconds limit;
        const char* text;
    } cases[] = {
        {seconds(62), "62 Sekunden"},
        {seconds(120), "120 Sekunden"},
        {seconds(121), "3 Minuten"},
        {seconds(718), "12 Minuten"},
        {seconds(1800), "30 Minuten"},
        {seconds(1801), "31 Minuten"},
    };
    for (const auto& c : cases) EXPECT_EQ(time_limit_text(c.limit), c.text) << c.limit.count();
}
