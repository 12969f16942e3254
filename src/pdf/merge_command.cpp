/*
 * Runs a merge as a chain of steps, each of which returns its error at once: check the inputs,
 * settle the output path, test the folder, stage the merged file and place it.
 */
#include "pdf/merge_command.hpp"

#include "lib/writable_folder.hpp"
#include "pdf/pdf_input_check.hpp"
#include "pdf/pdf_merge.hpp"
#include "pdf/pdf_paths.hpp"
#include "pdf/placed_result.hpp"

namespace kavelo {

Result<FileResult> merge_pdfs(std::vector<std::string> paths, std::string output_path) {
    if (paths.size() < 2) return fail("Mindestens zwei PDF-Dateien sind erforderlich.");
    auto inputs = collect_pdf_paths(paths);
    if (!inputs) return std::move(inputs).take_error();
    const auto output = with_pdf_extension(output_path);
    // Taken from the path with its extension, the one that is used for the output.
    const auto folder = parent_folder(output);
    if (!folder) return fail("Zielordner konnte nicht ermittelt werden.");
    // Tested before the merge, so an unusable folder is reported before that work is done.
    if (auto writable = check_writable_folder(folder->string()); !writable) return std::move(writable).take_error();
    auto merged = stage_merged_pdf(*inputs, output);
    if (!merged) return std::move(merged).take_error();
    return place_converted_pdf(std::move(merged).value(), output,
                               {"PDFs wurden zusammengeführt und als PDF/A-1b gespeichert.",
                                "PDFs wurden zusammengeführt und als normales PDF gespeichert."});
}

}  // namespace kavelo
