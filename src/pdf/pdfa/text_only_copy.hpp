// The text of pages without anything else they draw: what Ghostscript
// converts for pages that it can only keep as a picture, so that their text
// can lie invisibly over that picture. C++17 (its source includes qpdf).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QPDF;

namespace kavelo::pdf {

struct TextOnlyCopy {
    // Which of the pages asked for show text: positions in that list.
    std::vector<std::size_t> pages;
    // A PDF with one page for each of them, in that order: the same boxes,
    // rotation and text (positions, fonts, characters), drawn in text
    // rendering mode 3 (invisible), and nothing else. Empty when no page
    // shows text.
    std::string pdf;
};

// The text-only copy of the pages (positions from 0) of the document. Forms
// that the pages draw are followed for their text up to a depth of 32; what
// lies deeper is left out. Throws what qpdf throws for damaged content.
TextOnlyCopy text_only_copy(QPDF& source, const std::vector<std::size_t>& pages);

}  // namespace kavelo::pdf
