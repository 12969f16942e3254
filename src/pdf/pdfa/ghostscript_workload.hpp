// What a PDF will cost Ghostscript when it converts it to PDF/A-1b, read
// from the document: the basis of the conversion's time limit
// (pdf/pdfa/time_limit.hpp).
// C++17, like every source that includes qpdf (see src/CMakeLists.txt).
#pragma once

#include <qpdf/QPDF.hh>

#include "pdf/pdfa/time_limit.hpp"

namespace kavelo::pdf {

// Counts, page by page, what each page draws: its content and the content
// of the forms, tiling patterns and Type 3 glyphs its resources lead to
// (decoded, each stream once per page), the samples of the images they
// lead to (width × height × colour components, a soft mask's too), and
// whether any of it draws with transparency (a graphics state with an alpha
// below 1, a soft mask or a blend mode other than Normal, an image with a
// soft mask): such a page becomes a picture at 300 dpi, in which every
// object and image drawn is composited. Fonts count once for the document. What
// cannot be read counts with what could be read of it. The walks keep
// their own lists (no recursion) and count every object once per page.
GhostscriptWorkload measure_ghostscript_workload(QPDF& document);

}  // namespace kavelo::pdf
