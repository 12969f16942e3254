// The plain text of the power of attorney for the text PDF beside the Word
// document: 36 lines, or 38 with the note on the office text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documents/calendar_date.hpp"
#include "documents/document_form.hpp"

namespace kavelo {

// Reads the local date for the heading and again for the closing line.
std::vector<std::string> plain_text_deed(const DocumentForm& form);

// The same with the date taken from `today` (called once per dated line).
std::vector<std::string> plain_text_deed(const DocumentForm& form, const std::function<CalendarDate()>& today);

}  // namespace kavelo
