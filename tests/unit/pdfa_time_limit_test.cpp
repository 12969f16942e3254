// The conversion's time limit grows with what costs Ghostscript time.
#include <gtest/gtest.h>

#include "pdf/pdfa/time_limit.hpp"

using namespace kavelo;
using std::chrono::seconds;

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
