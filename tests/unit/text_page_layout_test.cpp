// Wrapping the text page's lines between the margins and spreading them
// over pages. Widths in Helvetica at 12 points: "x" 6 points, "c" 6,
// "d" 6.672, the blank 3.336; the line is 451 points wide (A4 less two
// margins of 72), so 75 "x" fit and 76 do not.
#include "pdf/text_page_layout.hpp"

#include <gtest/gtest.h>

using namespace kavelo::pdf;

namespace {

// A run of n "x" is 6·n points wide: 75 make 450 and stay within 451, while 76 make 456 and force
// a break.
std::string xs(std::size_t n) { return std::string(n, 'x'); }

std::string repeated(const std::string& word, int times) {
    std::string line;
    for (int i = 0; i < times; ++i) line += (i ? " " : "") + word;
    return line;
}

}  // namespace

TEST(TextPageLayout, TheMeasuresOfThePage) {
    EXPECT_EQ(text_line_width, 451);
    EXPECT_EQ(text_lines_per_page, 44);  // baselines 760, 744, …, 72
    // Widths are whole thousandths of a point, so 3.336 points is exactly 3336 and sums compare
    // without rounding.
    EXPECT_EQ(text_width("x"), 6000);
    EXPECT_EQ(text_width("x d"), 6000 + 3336 + 6672);
}

TEST(TextPageLayout, LinesAreBrokenAtBlanksAndLongWordsBetweenCharacters) {
    const struct {
        const char* name;
        std::string line;
        std::vector<std::string> wrapped;
    } cases[] = {
        {"passt genau", xs(75), {xs(75)}},
        {"leere Zeile", "", {""}},
        {"passt, mit doppelten Leerzeichen", "ab  cd", {"ab  cd"}},
        // 16 words of "xxxx" are 16·24 + 15·3.336 = 434.04 points, 17 are 461.376.
        {"Wörter bleiben ganz", repeated("xxxx", 20), {repeated("xxxx", 16), repeated("xxxx", 4)}},
        {"ein Zeichen zu viel", xs(76), {xs(75), "x"}},
        {"langes Wort zwischen Wörtern", "ab " + xs(160) + " cd", {"ab", xs(75), xs(75), xs(10) + " cd"}},
        {"Leerzeichen an der Umbruchstelle entfallen", xs(70) + "     " + xs(10), {xs(70), xs(10)}},
        {"nur Leerzeichen", std::string(200, ' '), {""}},
    };
    // In the case with 160 "x", the word is cut into 75 + 75 + 10. It starts on a line of its own
    // after "ab", and its rest of 60 points still shares a line with " cd" (60 + 3.336 + 12.672 =
    // 76.008).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrap_line(c.line), c.wrapped);
        // The limit is 451 points in the thousandths that text_width returns; blanks dropped at a
        // break do not count towards it.
        for (const auto& line : wrap_line(c.line)) EXPECT_LE(text_width(line), 451000);
    }
}

TEST(TextPageLayout, LinesThatDoNotFitOnePageGoOnFurtherPages) {
    const std::vector<std::string> forty_four(44, "a");
    std::vector<std::string> forty_five = forty_four;
    forty_five.push_back("b");
    // Of the five lines after the full page, the two blank ones would open page two and are
    // dropped; the blank one between "b" and "c" has to stay.
    std::vector<std::string> blank_at_the_break = forty_four;
    blank_at_the_break.insert(blank_at_the_break.end(), {"", "", "b", "", "c"});
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> pages;
    } cases[] = {
        {"keine Zeilen", {}, {{}}},
        {"eine volle Seite", forty_four, {forty_four}},
        {"eine Zeile mehr", forty_five, {forty_four, {"b"}}},
        {"Leerzeilen am Seitenanfang entfallen", blank_at_the_break, {forty_four, {"b", "", "c"}}},
        {"umbrochene Zeilen zählen einzeln", std::vector<std::string>(23, xs(76)),
         {[] {
              std::vector<std::string> page;
              // Each line of 76 "x" wraps into two, so 22 of the 23 lines fill the page (22·2 =
              // 44) and the last pair goes to page two.
              for (int i = 0; i < 22; ++i) page.insert(page.end(), {xs(75), "x"});
              return page;
          }(),
          {xs(75), "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lay_out_pages(c.lines), c.pages);
    }
}
