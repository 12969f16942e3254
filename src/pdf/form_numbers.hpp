// The range check of the numbers of a bank signature request before they
// reach a content stream or a media box.
#pragma once

#include <optional>
#include <string>

#include "pdf/bank_signature_form.hpp"

namespace kavelo::pdf {

// The largest magnitude of a number that a PDF/A-1 file may hold.
inline constexpr float largest_pdf_number = 32767.0f;

// The first number of the request that is not finite (a JSON number beyond
// the 32-bit range reads as infinity) or whose magnitude exceeds
// largest_pdf_number, named for the user; none when all are in range.
std::optional<std::string> find_number_out_of_range(const BankSignatureForm& form);

}  // namespace kavelo::pdf
