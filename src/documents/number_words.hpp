// German number and date words of notarial deeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "documents/calendar_date.hpp"

namespace kavelo {

// The number in lower-case German words written together, e.g. 21
// "einundzwanzig", 2025 "zweitausendfünfundzwanzig".
std::string number_words(std::uint32_t n);

// Day as a weak ordinal, the Austrian month name and the year in words, e.g.
// "ersten Jänner zweitausendfünfundzwanzig"; years 1100 to 1999 are spoken in
// hundreds ("neunzehnhundertfünfzig").
std::string date_in_words(CalendarDate date);

// A typed birth date read strictly as "%Y-%m-%d", "%d.%m.%Y", "%d/%m/%Y" or
// "%m/%d/%Y" (first that fits the whole trimmed text and names a real date),
// written "01.02.1950 (ersten Februar neunzehnhundertfünfzig)"; none when no
// pattern fits.
std::optional<std::string> birth_date_text(std::string_view typed);

}  // namespace kavelo
