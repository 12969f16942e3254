// Writing a document as PDF/A-1 requires it. C++17 (its source includes qpdf).
#pragma once

#include <filesystem>

class QPDF;

namespace kavelo::pdf {

// Writes the document to output with no object streams, a classic
// cross-reference table and an end-of-line before every "endstream", its
// stored streams as they are. Throws what qpdf throws.
void write_pdfa_file(QPDF& document, const std::filesystem::path& output);

}  // namespace kavelo::pdf
