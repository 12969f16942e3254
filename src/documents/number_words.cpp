/*
 * Spells numbers and dates in German and reads typed birth dates. Larger numbers are put together
 * recursively from small word tables, and the day and year wording builds on the same function. A
 * typed date runs through a list of strict patterns, and the first that yields a real calendar
 * date is written both in digits and in words.
 */
#include "documents/number_words.hpp"

#include <array>

#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

// The tables are indexed by value: units by the number itself, teens by the number minus ten, tens
// by the tens digit. The first two entries of tens are empty because numbers below 20 never reach
// that table.
constexpr std::array<std::string_view, 10> units = {"null", "eins", "zwei",   "drei", "vier",
                                                     "fünf", "sechs", "sieben", "acht", "neun"};
constexpr std::array<std::string_view, 10> teens = {"zehn",     "elf",      "zwölf",    "dreizehn", "vierzehn",
                                                    "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
constexpr std::array<std::string_view, 10> tens = {"",        "",        "zwanzig", "dreißig", "vierzig",
                                                   "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
// The unit 1 inside compounds ("einundzwanzig", "einhundert").
constexpr std::string_view unit_one_short = "ein";

// The empty first entry lets the month number serve as the index, so 1 gives "Jänner".
constexpr std::array<std::string_view, 13> month_names = {"",     "Jänner", "Februar", "März",      "April",
                                                          "Mai",  "Juni",   "Juli",    "August",    "September",
                                                          "Oktober", "November", "Dezember"};

// Weak ordinal adjectives of the days 1 to 19, as after "am".
constexpr std::array<std::string_view, 20> day_ordinals = {
    "",           "ersten",        "zweiten",      "dritten",       "vierten",
    "fünften",    "sechsten",      "siebten",      "achten",        "neunten",
    "zehnten",    "elften",        "zwölften",     "dreizehnten",   "vierzehnten",
    "fünfzehnten", "sechzehnten",  "siebzehnten",  "achtzehnten",   "neunzehnten"};

// From 20 on the ordinal is regular: 21 gives "einundzwanzig" plus "sten". Smaller days have
// irregular forms and come from the table.
std::string day_words(unsigned day) {
    if (day < day_ordinals.size()) return std::string(day_ordinals[day]);
    return number_words(day) + "sten";
}

// 1950 splits into 19 and 50 and gives "neunzehnhundertfünfzig", while 1900 has no rest and ends
// at "neunzehnhundert". Years outside that span are read as plain numbers. The test for zero and
// below also keeps negative years away from the unsigned conversion.
std::string year_words(int year) {
    if (year <= 0) return "null";
    if (year >= 1100 && year <= 1999) {
        const unsigned rest = static_cast<unsigned>(year % 100);
        std::string words = number_words(static_cast<unsigned>(year / 100)) + "hundert";
        if (rest != 0) words += number_words(rest);
        return words;
    }
    return number_words(static_cast<std::uint32_t>(year));
}

// Reads 1 to max_digits ASCII digits at `pos`; false when there are none or
// more than max_digits.
bool read_number(std::string_view text, std::size_t& pos, std::size_t max_digits, int& number) {
    const std::size_t start = pos;
    number = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Checked before a further digit is taken, so "19500" fails at its fifth digit when four
        // are allowed. The limit also keeps the number far below the range of int.
        if (pos - start == max_digits) return false;
        number = number * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

enum class Field { Year, Month, Day };

// A strict reading of one pattern: three numbers (year up to four digits,
// month and day up to two) separated by `separator`, covering the whole
// text, naming a real calendar date.
std::optional<CalendarDate> read_date(std::string_view text, const std::array<Field, 3>& fields, char separator) {
    // Holds the numbers in the order typed; they are assigned to year, month and day only after
    // the whole text has been read.
    int values[3] = {};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != separator) return std::nullopt;
            ++pos;
        }
        if (!read_number(text, pos, fields[i] == Field::Year ? 4 : 2, values[i])) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        switch (fields[i]) {
            case Field::Year: year = values[i]; break;
            case Field::Month: month = static_cast<unsigned>(values[i]); break;
            case Field::Day: day = static_cast<unsigned>(values[i]); break;
        }
    }
    const CalendarDate date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    // Rejects days that the month does not have, such as 30 February, as well as months above 12.
    if (!date.ok()) return std::nullopt;
    return date;
}

}  // namespace

// Each step names the leading part and calls itself for the rest, leaving out a rest of zero. 2025
// becomes number_words(2), "tausend" and number_words(25), that is "zwei", "tausend" and
// "fünfundzwanzig".
std::string number_words(std::uint32_t n) {
    if (n < 10) return std::string(units[n]);
    if (n < 20) return std::string(teens[n - 10]);
    if (n < 100) {
        const std::uint32_t unit = n % 10;
        if (unit == 0) return std::string(tens[n / 10]);
        // German names the unit before the ten, and a 1 loses its final s there: 21 is "ein",
        // "und", "zwanzig". At the end of a number the full form stays, as in "einhunderteins" for
        // 101.
        std::string words(unit == 1 ? unit_one_short : units[unit]);
        words += "und";
        words += tens[n / 10];
        return words;
    }
    if (n < 1000) {
        std::string words(n < 200 ? unit_one_short : units[n / 100]);
        words += "hundert";
        if (n % 100 != 0) words += number_words(n % 100);
        return words;
    }
    std::string words = n < 2000 ? std::string(unit_one_short) : number_words(n / 1000);
    words += "tausend";
    if (n % 1000 != 0) words += number_words(n % 1000);
    return words;
}

std::string date_in_words(CalendarDate date) {
    std::string words = day_words(static_cast<unsigned>(date.day()));
    words += ' ';
    const unsigned month = static_cast<unsigned>(date.month());
    // The bound check covers a month value beyond 12, which gives an empty name instead of a read
    // past the table.
    words += month < month_names.size() ? month_names[month] : std::string_view();
    words += ' ';
    words += year_words(static_cast<int>(date.year()));
    return words;
}

// The order of the attempts settles ambiguous input: "03/04/1950" is read day first as 3 April.
// "04/23/1950" fails that way, as there is no month 23, and is then read month first as 23 April.
std::optional<std::string> birth_date_text(std::string_view typed) {
    const std::string_view text = trim(typed);
    std::optional<CalendarDate> date = read_date(text, {Field::Year, Field::Month, Field::Day}, '-');
    if (!date) date = read_date(text, {Field::Day, Field::Month, Field::Year}, '.');
    if (!date) date = read_date(text, {Field::Day, Field::Month, Field::Year}, '/');
    if (!date) date = read_date(text, {Field::Month, Field::Day, Field::Year}, '/');
    if (!date) return std::nullopt;
    return short_date_text(*date) + " (" + date_in_words(*date) + ")";
}

}  // namespace kavelo
