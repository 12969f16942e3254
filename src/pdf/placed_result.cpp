#include "pdf/placed_result.hpp"

#include <vector>

#include "pdf/pdf_errors.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "platform/process.hpp"

namespace kavelo {

Result<FileResult> place_converted_pdf(pdf::StagedPdf staged, const std::filesystem::path& output,
                                       const ResultMessages& messages) {
    std::vector<std::string> warnings;
    if (auto lost = pdf::page_loss_warning(staged.losses)) warnings.push_back(std::move(*lost));
    // A target that the move would refuse is refused before the conversion.
    if (auto checked = staged.file.check_target(); !checked) return fail(pdf_error::save(checked.error().message));

    auto converted = convert_to_pdfa(staged.file.temporary_path());
    // A conversion whose Ghostscript was ended with the program gives no
    // result: the plain PDF would stand under the chosen name with nobody
    // told that it is not the PDF/A-1b file.
    if (!converted && platform::program_is_ending()) return fail("Das Programm wird beendet.");
    if (auto moved = staged.file.commit(); !moved) return fail(pdf_error::save(moved.error().message));
    if (!converted) {
        warnings.push_back("PDF/A-1b konnte nicht erzeugt werden: " + converted.error().message);
        return file_result_with_warnings(output, messages.plain, warnings);
    }
    return file_result_with_warnings(output, messages.converted, warnings);
}

}  // namespace kavelo
