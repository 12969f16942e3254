// The frame of a document that is converted to PDF/A-1b in page ranges: its
// catalog, its document information and all they lead to (bookmarks, page
// labels and every other entry), with blank pages of the same size and
// orientation in place of the drawn ones. Ghostscript converts the frame as
// a file of its own, so that the joined file keeps the document's data
// exactly as one Ghostscript run over the whole file keeps it (pdf/pdfa/join.hpp).
// C++17, like every source that includes qpdf (see src/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <filesystem>

#include "lib/result.hpp"

class QPDF;

namespace kavelo::pdf {

// How many pages the frame needs: every page when the catalog holds
// anything besides its type and its page tree (bookmarks and named
// destinations name pages, page labels count them); one when the document
// information is all there is to keep; none when there is nothing (as in
// what the program's own merge writes): Ghostscript then gives the first
// range what one run gives the whole file, and it serves as the frame. No
// pages give none.
std::size_t document_frame_pages(QPDF& document);

// Writes the frame of the document to output with its first `pages` pages,
// each holding only what sets its size and orientation (the page boxes,
// Rotate, UserUnit) and empty resources; the other pages are left out.
// Changes the document's pages and page tree: use it last. The error is
// qpdf's description.
Status write_document_frame(QPDF& document, std::size_t pages, const std::filesystem::path& output);

}  // namespace kavelo::pdf
