// The conversion's time limit grows with pages and bytes from a short base.
#include <gtest/gtest.h>

#include "pdf/pdfa/time_limit.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using std::chrono::seconds;

namespace {
constexpr std::uint64_t mib = 1024 * 1024;
}

TEST(PdfaTimeLimit, OneMinuteAndTwoSecondsForEveryPageAndEveryWholeMebibyte) {
    const struct {
        std::uint64_t pages;
        std::uint64_t bytes;
        seconds expected;
    } cases[] = {
        {0, 0, seconds(60)},
        {1, 4096, seconds(62)},
        {1, mib - 1, seconds(62)},
        {1, mib, seconds(64)},
        {1, 2 * mib + 5, seconds(66)},
        {1000, 0, seconds(2060)},
        // The 500-page scan (PNG pages, 372,097,312 bytes): 354 whole MiB.
        {500, 372097312, seconds(1768)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdfa_time_limit(c.pages, c.bytes), c.expected) << c.pages << " pages, " << c.bytes << " bytes";
    }
}

TEST(PdfaTimeLimit, AFileWhosePagesCannotBeCountedCountsAsOnePage) {
    kavelo::testing::TestFolder folder;
    const auto damaged = folder.write("kaputt.pdf", "%PDF-1.4\nkein Seitenbaum\n%%EOF\n");
    EXPECT_EQ(pdfa_time_limit(damaged), seconds(62));
    EXPECT_EQ(pdfa_time_limit(folder / "fehlt.pdf"), seconds(62));
}

TEST(PdfaTimeLimit, InWords) {
    const struct {
        seconds limit;
        const char* text;
    } cases[] = {
        {seconds(62), "62 Sekunden"},
        {seconds(120), "120 Sekunden"},
        {seconds(121), "3 Minuten"},
        {seconds(1768), "30 Minuten"},
        {seconds(1800), "30 Minuten"},
        {seconds(1801), "31 Minuten"},
    };
    for (const auto& c : cases) EXPECT_EQ(time_limit_text(c.limit), c.text) << c.limit.count();
}
