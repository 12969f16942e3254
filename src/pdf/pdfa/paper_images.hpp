// Soft-masked images that a page draws onto empty paper: where nothing was
// drawn before beneath them, the image composited against white looks the
// same as the image with its mask. C++17 (its source includes qpdf).
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf/pdfa/page_geometry.hpp"

namespace kavelo::pdf {

struct PaperImage {
    // The name in the page's XObject resources, with "/".
    std::string name;
    // Where the page draws it, in the page's default coordinates: the box
    // around every drawing of it.
    Box area;
};

// The images with a soft mask that the page's content draws only onto
// empty paper: in full
// opacity with the Normal blend mode, and where nothing drawn before (paths,
// text, images, forms, shadings; a white fill counts as paper) reaches into
// the image's area. Text counts with a box from a quarter of its size below
// the baseline to its size above it, as wide as its advance.
// Throws what qpdf throws for content that cannot be read.
std::vector<PaperImage> soft_masked_images_on_paper(QPDFPageObjectHelper page);

}  // namespace kavelo::pdf
