// Which resources a page really uses: the names that its content, and the
// forms, patterns, Type 3 glyphs and soft masks it draws, look up, each in the
// resource dictionary it belongs to. Ghostscript judges every resource a page
// holds, used or not, when it decides whether the page draws transparency
// (and so becomes a picture): with only the used ones, only pages that draw
// transparency do.
#pragma once

#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace kavelo::pdf {

// Gives each of the pages resources of its own that hold only the fonts,
// XObjects, graphics states, patterns, shadings, colour spaces and property
// lists its content and everything it draws use; the forms, tiling patterns
// and Type 3 fonts it draws that have resources of their own get the same
// (they draw the same wherever they are drawn). Every other entry of the
// resources (ProcSet) stays. The pages must carry their inherited
// attributes themselves (QPDFPageDocumentHelper::pushInheritedAttributesToPage).
// A page whose content, or anything it draws, cannot be read completely is
// left as it is, and so is everything it draws: what it uses cannot be
// judged. The walk keeps a list of what is still to be read, so no depth of
// nesting can exhaust the stack.
void trim_page_resources(QPDF& document, const std::vector<QPDFPageObjectHelper>& pages);

}  // namespace kavelo::pdf
