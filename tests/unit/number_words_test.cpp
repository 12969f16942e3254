/*
 * Pins the German wording of numbers and dates, and the reading of typed birth dates. Tables set
 * each input beside its exact text, chosen at the places where the wording or the reading changes.
 * Numbers come first, then dates, whose years partly follow a rule of their own, and then birth
 * dates, which join the short date with the date in words. A typed text that is not accepted has
 * to give an empty optional.
 */
#include <gtest/gtest.h>

#include "documents/number_words.hpp"

using namespace kavelo;

namespace {

CalendarDate date(int year, unsigned month, unsigned day) {
    return CalendarDate{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
}

}  // namespace

TEST(NumberWords, AcrossTheRanges) {
    struct Case {
        std::uint32_t number;
        const char* words;
    };
    // The rows sit on the irregular spots. Units come before tens, as in "einundzwanzig"; 16 and
    // 17 shorten their stems; 30 ends in "ßig". One is "eins" at the end but "ein" before hundert
    // and tausend. For 101001 the thousands are worded as a number of their own: "einhunderteins",
    // "tausend", "eins".
    const Case cases[] = {
        {0, "null"},
        {1, "eins"},
        {7, "sieben"},
        {10, "zehn"},
        {11, "elf"},
        {12, "zwölf"},
        {16, "sechzehn"},
        {17, "siebzehn"},
        {19, "neunzehn"},
        {20, "zwanzig"},
        {21, "einundzwanzig"},
        {30, "dreißig"},
        {31, "einunddreißig"},
        {42, "zweiundvierzig"},
        {99, "neunundneunzig"},
        {100, "einhundert"},
        {101, "einhunderteins"},
        {110, "einhundertzehn"},
        {121, "einhunderteinundzwanzig"},
        {200, "zweihundert"},
        {999, "neunhundertneunundneunzig"},
        {1000, "eintausend"},
        {1001, "eintausendeins"},
        {1099, "eintausendneunundneunzig"},
        {1999, "eintausendneunhundertneunundneunzig"},
        {2000, "zweitausend"},
        {2025, "zweitausendfünfundzwanzig"},
        {2100, "zweitausendeinhundert"},
        {21000, "einundzwanzigtausend"},
        {101001, "einhunderteinstausendeins"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_words(c.number), c.words) << c.number;
}

TEST(NumberWords, DatesInWords) {
    struct Case {
        CalendarDate date;
        const char* words;
    };
    // Days up to 19 end in "ten" and from 20 in "sten", with ersten, dritten, siebten and achten
    // as irregular forms. Years from 1100 to 1999 are counted in hundreds: 1975 is 19 hundreds and
    // 75, and 1900 has nothing after "neunzehnhundert". The rows for 1099, 2000 and 2100 stand
    // just outside that range and read as plain numbers.
    const Case cases[] = {
        {date(2025, 1, 1), "ersten Jänner zweitausendfünfundzwanzig"},
        {date(1990, 2, 28), "achtundzwanzigsten Februar neunzehnhundertneunzig"},
        {date(1950, 3, 2), "zweiten März neunzehnhundertfünfzig"},
        {date(1980, 4, 3), "dritten April neunzehnhundertachtzig"},
        {date(1999, 5, 4), "vierten Mai neunzehnhundertneunundneunzig"},
        {date(1900, 6, 5), "fünften Juni neunzehnhundert"},
        {date(1100, 7, 6), "sechsten Juli elfhundert"},
        {date(1111, 8, 7), "siebten August elfhundertelf"},
        {date(1099, 9, 8), "achten September eintausendneunundneunzig"},
        {date(2000, 10, 9), "neunten Oktober zweitausend"},
        {date(2100, 11, 10), "zehnten November zweitausendeinhundert"},
        {date(2001, 12, 11), "elften Dezember zweitausendeins"},
        {date(2010, 1, 12), "zwölften Jänner zweitausendzehn"},
        {date(1975, 1, 13), "dreizehnten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 14), "vierzehnten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 15), "fünfzehnten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 16), "sechzehnten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 17), "siebzehnten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 18), "achtzehnten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 19), "neunzehnten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 20), "zwanzigsten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 21), "einundzwanzigsten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 30), "dreißigsten Jänner neunzehnhundertfünfundsiebzig"},
        {date(1975, 1, 31), "einunddreißigsten Jänner neunzehnhundertfünfundsiebzig"},
        {date(0, 1, 1), "ersten Jänner null"},
    };
    for (const auto& c : cases) EXPECT_EQ(date_in_words(c.date), c.words) << c.words;
}

TEST(NumberWords, BirthDatesInTheFourFormsOnly) {
    struct Case {
        const char* typed;
        // Empty means that the typed text must be refused.
        std::optional<std::string> text;
    };
    // One expected text for several spellings, which shows that the output does not depend on the
    // form that was typed.
    const std::string first_february = "01.02.1950 (ersten Februar neunzehnhundertfünfzig)";
    // With slashes the day comes first where that gives a date, so 03/07/1980 is 3 July.
    // 12/31/1999 has no month 31 and is read month first. Blanks around the date are dropped, the
    // no-break space included. Refused are days the calendar lacks, such as 29 February 1900 while
    // 2000 has one, wrong digit counts as in "001" or "19500", mixed separators and any text
    // beside the date.
    const Case cases[] = {
        {"1950-02-01", first_february},
        {"01.02.1950", first_february},
        {"01/02/1950", first_february},
        {" \t01.02.1950\u00A0 ", first_february},
        {"1.2.1950", first_february},
        {"12/31/1999", "31.12.1999 (einunddreißigsten Dezember neunzehnhundertneunundneunzig)"},
        {"2/28/1990", "28.02.1990 (achtundzwanzigsten Februar neunzehnhundertneunzig)"},
        {"03/07/1980", "03.07.1980 (dritten Juli neunzehnhundertachtzig)"},
        {"29.02.2000", "29.02.2000 (neunundzwanzigsten Februar zweitausend)"},
        {"31.02.1980", std::nullopt},
        {"31.04.1980", std::nullopt},
        {"29.02.1900", std::nullopt},
        {"1950-13-01", std::nullopt},
        {"00.01.1950", std::nullopt},
        {"1950", std::nullopt},
        {"01.02.1950 x", std::nullopt},
        {"am 01.02.1950", std::nullopt},
        {"01.02.19500", std::nullopt},
        {"001.02.1950", std::nullopt},
        {"01-02-1950", std::nullopt},
        {"1950/02/01", std::nullopt},
        {"01.02/1950", std::nullopt},
        {"Frühjahr 1950", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    // The quotes in the failure message make inputs of blanks or nothing visible.
    for (const auto& c : cases) EXPECT_EQ(birth_date_text(c.typed), c.text) << '"' << c.typed << '"';
}

TEST(NumberWords, ShortDateHasLeadingZeros) {
    EXPECT_EQ(short_date_text(date(2025, 3, 4)), "04.03.2025");
    // The year is padded to four digits, so 999 becomes 0999.
    EXPECT_EQ(short_date_text(date(999, 12, 31)), "31.12.0999");
    // Today's date changes from run to run, so only its being a valid calendar date can be
    // checked.
    EXPECT_TRUE(local_today().ok());
}
