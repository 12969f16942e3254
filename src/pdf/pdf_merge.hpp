// Joining several PDF files into one new document.
#pragma once

#include <filesystem>
#include <vector>

#include "lib/result.hpp"
#include "pdf/page_loss.hpp"
#include "pdf/staged_pdf.hpp"

namespace kavelo {

// Writes one PDF 1.5 file with a classic cross-reference table: the pages of
// every input in the order given, under one new flat page tree and a new
// catalog, every other object of the inputs copied with new numbers
// (consecutive from 1), inherited page attributes (Resources, MediaBox,
// CropBox, Rotate) set on the pages themselves. The inputs' page tree nodes,
// catalogs, trailers, object and cross-reference streams and encryption
// dictionaries are not copied. The output appears at its path only when it
// is complete.
// Answers the inputs that lost pages their page trees announce (see
// judge_pages); an input that gives none of its announced pages is refused.
// Errors: "PDF konnte nicht gelesen werden ({}): {}", "Die ausgewählten PDFs
// enthalten keine Seiten.", "PDF konnte nicht gespeichert werden: {}".
Result<pdf::PageLosses> merge_pdf_documents(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output);

// The same merge, left complete in a temporary file beside output (which is
// not touched yet) for a conversion before it takes its place.
Result<pdf::StagedPdf> stage_merged_pdf(const std::vector<std::filesystem::path>& inputs,
                                        const std::filesystem::path& output);

}  // namespace kavelo
