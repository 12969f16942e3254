/*
 * Checks a request, appends text pages to the user's PDF as a staged file and hands that over for
 * placing at the output path. Items on some page lead to drawn signature pages; otherwise the
 * footer text becomes a temporary PDF that is merged after the source. The input, text, number and
 * folder checks come first, so a refused request stages nothing.
 */
#include "pdf/bank_signature_command.hpp"

#include <chrono>

#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"
#include "lib/writable_folder.hpp"
#include "pdf/footer_text.hpp"
#include "pdf/pdf_input_check.hpp"
#include "pdf/pdf_merge.hpp"
#include "pdf/pdf_paths.hpp"
#include "pdf/placed_result.hpp"
#include "pdf/signature_append.hpp"
#include "pdf/form_numbers.hpp"
#include "pdf/text_page_pdf.hpp"
#include "platform/folders.hpp"

namespace kavelo {

namespace {

// Pages with empty item lists do not count; a single item anywhere is enough.
bool has_positioned_text(const BankSignatureForm& form) {
    for (const auto& page : form.pages) {
        if (!page.items.empty()) return true;
    }
    return false;
}

// The footer road: the text page as a PDF of its own in the temporary
// folder, merged after the source; the page is removed whatever happens.
Result<pdf::StagedPdf> append_footer_page(const BankSignatureForm& form, const std::filesystem::path& source,
                                          const std::filesystem::path& output) {
    // The random part keeps requests that run at the same time from sharing a page file.
    const auto page = platform::temp_dir() / ("pdf-text-page-" + new_uuid_v4() + ".pdf");
    const auto lines = footer_page_lines(form.footer_text, std::chrono::system_clock::now());
    if (auto written = write_text_page_pdf(page, lines); !written) {
        // The error_code overload reports a failed removal without throwing, and ignoring it keeps
        // the write error as the answer.
        std::error_code ignored;
        std::filesystem::remove(page, ignored);
        return std::move(written).take_error();
    }
    // The order puts the text page last; it can be removed only after the merge that reads it.
    auto merged = stage_merged_pdf({source, page}, output);
    std::error_code ignored;
    std::filesystem::remove(page, ignored);
    return merged;
}

}  // namespace

Result<FileResult> create_bank_signature_confirmation(BankSignatureForm form, std::string output_path) {
    auto source = check_pdf_input(form.pdf_path);
    if (!source) return std::move(source).take_error();
    const bool positioned = has_positioned_text(form);
    if (!positioned && is_blank(form.footer_text)) return fail("Bitte geben Sie den Text für den unteren Bereich ein.");
    // The footer road takes no number from the form, so the numbers are checked only when items
    // are drawn.
    if (positioned) {
        // A number beyond the 32-bit range arrives as infinity; neither it nor a
        // finite one beyond what a PDF reader takes may reach the page.
        if (auto where = pdf::find_number_out_of_range(form)) {
            return fail("Die Angaben zur Textseite enthalten eine Zahl außerhalb des gültigen Bereichs (" + *where +
                        ").");
        }
    }
    const auto output = with_pdf_extension(output_path);
    const auto folder = parent_folder(output);
    if (!folder) return fail("Zielordner konnte nicht ermittelt werden.");
    if (auto writable = check_writable_folder(folder->string()); !writable) return std::move(writable).take_error();

    auto appended =
        positioned ? stage_signature_pages(form, *source, output) : append_footer_page(form, *source, output);
    if (!appended) return std::move(appended).take_error();
    return place_converted_pdf(std::move(appended).value(), output,
                               {"PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert.",
                                "PDF wurde mit der Textseite zusammengefügt und als normales PDF gespeichert."});
}

}  // namespace kavelo
