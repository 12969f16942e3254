// How merge_pdfs and the bank signature confirmation end: the PDF they wrote
// beside the chosen name is converted to PDF/A-1b where it lies and only
// then takes that name, so that the name never holds an unfinished file.
#pragma once

#include <filesystem>
#include <string>

#include "lib/result.hpp"
#include "pdf/file_result.hpp"
#include "pdf/staged_pdf.hpp"

namespace kavelo {

// The answer's message for each outcome of the conversion.
struct ResultMessages {
    std::string converted;  // "… als PDF/A-1b gespeichert."
    std::string plain;      // "… als normales PDF gespeichert."
};

// Converts the staged file and moves it onto output: the PDF/A-1b file, or,
// when the conversion failed, the plain PDF with the warning "PDF/A-1b
// konnte nicht erzeugt werden: {}" (after the warnings of lost pages). When
// the program is ending (its children were ended), nothing is moved and the
// staged file is removed. A failed move: "PDF konnte nicht gespeichert
// werden: {}".
Result<FileResult> place_converted_pdf(pdf::StagedPdf staged, const std::filesystem::path& output,
                                       const ResultMessages& messages);

}  // namespace kavelo
