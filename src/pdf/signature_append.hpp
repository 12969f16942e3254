// Appending the positioned text pages after the last page of the source
// PDF: first by rewriting the whole document, and when that fails by an
// incremental update that keeps the source's bytes unchanged in front.
#pragma once

#include <filesystem>
#include <string>

#include "lib/result.hpp"
#include "pdf/bank_signature_form.hpp"
#include "pdf/page_loss.hpp"
#include "pdf/staged_pdf.hpp"

namespace kavelo {

// Reads the source once and tries both ways on those bytes; when both fail:
// "{} (Fallback ebenfalls fehlgeschlagen: {})". The output appears at its
// path only when it is complete, so it may be the source itself. Each way
// answers the source's loss of pages its page tree announces (see
// judge_pages) and refuses a source that gives none of them.
Result<pdf::PageLosses> append_signature_pages(const BankSignatureForm& form, const std::filesystem::path& source,
                              const std::filesystem::path& output);

// The same, left complete in a temporary file beside output (which is not
// touched yet) for a conversion before it takes its place.
Result<pdf::StagedPdf> stage_signature_pages(const BankSignatureForm& form, const std::filesystem::path& source,
                                             const std::filesystem::path& output);

// The whole document written anew with a classic cross-reference table;
// existing objects keep their numbers, the new ones follow.
Result<pdf::PageLosses> append_by_rewrite(const BankSignatureForm& form, const std::filesystem::path& source,
                         const std::string& source_bytes, const std::filesystem::path& output);

// The source's bytes followed by one update section with the new objects
// and the changed page tree root.
Result<pdf::PageLosses> append_by_incremental_update(const BankSignatureForm& form, const std::filesystem::path& source,
                                    const std::string& source_bytes, const std::filesystem::path& output);

}  // namespace kavelo
