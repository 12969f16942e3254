// Filling the template's main document part: the paragraph placeholders are
// replaced by the generated paragraphs of the deed, the names and the date
// are put in, and the template's standalone page break becomes a
// page-break-before property of the paragraph after it. Everything else of
// the text stays byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "documents/calendar_date.hpp"
#include "documents/document_form.hpp"
#include "lib/result.hpp"

namespace kavelo {

// The filled text of word/document.xml, dated today (local time). The form's
// notarIntro must have been set.
Result<std::string> fill_document_xml(std::string_view document_text, const DocumentForm& form);

// The same with the given date.
Result<std::string> fill_document_xml(std::string_view document_text, const DocumentForm& form, CalendarDate today);

}  // namespace kavelo
