// The command create_bank_signature_confirmation: text pages appended after
// the last page of the user's PDF, then converted to PDF/A-1b.
#pragma once

#include <string>

#include "lib/result.hpp"
#include "pdf/bank_signature_form.hpp"
#include "pdf/file_result.hpp"

namespace kavelo {

// With items on some page: one drawn page per request page with items.
// Without: a plain text page headed "Zusätzliche Textseite" with the footer
// text. A failed conversion leaves the plain PDF and answers with a warning.
Result<FileResult> create_bank_signature_confirmation(BankSignatureForm form, std::string output_path);

}  // namespace kavelo
