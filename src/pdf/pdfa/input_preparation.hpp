// The copy of a PDF that Ghostscript converts to PDF/A-1b. Ghostscript draws
// a page as one picture when its resources (its own or those of the page
// tree nodes above it) hold anything transparent, even what the page does not
// draw; in the copy every page holds only the resources its content uses and
// the nodes hold none, so only pages that draw transparency become pictures
// (a document in which nothing asks for transparency is left as it is). The copy also writes the no-break space and the soft hyphen of
// fonts that the PDF does not embed as the space and hyphen they are drawn
// with (pdf/pdfa/glyph_mend.hpp).
#pragma once

#include <filesystem>

#include "lib/result.hpp"
#include "pdf/pdfa/page_look.hpp"

class QPDF;

namespace kavelo {

// Writes the prepared copy of source to prepared. Fails with a German
// sentence when the source cannot be read or the copy not written, and when
// the source shows the no-break space or the soft hyphen with a font that is
// not embedded and whose codes cannot be written as the space and the hyphen:
// Ghostscript's result would not be valid PDF/A-1b then.
// Soft-masked images drawn onto empty paper become opaque composites where
// look_alike agrees (pdf/pdfa/image_flattening.hpp); without it they stay.
Status prepare_pdfa_input(const std::filesystem::path& source, const std::filesystem::path& prepared,
                          const pdf::LookCheck& look_alike = {});

// The same for a source already opened (pdf::open_document_file), which is
// changed into the prepared copy: what the conversion learns from the
// document afterwards (pages, work, document data) is the copy's.
Status prepare_pdfa_input(QPDF& source, const std::filesystem::path& prepared,
                          const pdf::LookCheck& look_alike = {});

}  // namespace kavelo
