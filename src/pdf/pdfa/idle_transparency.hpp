// What asks for transparency but cannot change how a page looks. Ghostscript
// draws every page whose resources ask for transparency as one picture
// (PDF/A-1 has none), so a soft mask that is opaque everywhere or a
// transparency group around opaque drawing would cost the page its vector
// drawing and its text for nothing. C++17 (its source includes qpdf).
#pragma once

#include <cstddef>

class QPDF;

namespace kavelo::pdf {

struct IdleTransparencyReport {
    // Soft masks of images whose every sample is fully opaque.
    std::size_t opaque_soft_masks = 0;
    // Transparency groups of forms that draw nothing transparent.
    std::size_t opaque_groups = 0;
};

// Removes from the document the soft masks of images that are opaque
// everywhere (every sample, with the mask's Decode array, is 1) and the
// transparency groups of forms whose resources lead to nothing transparent
// (no constant alpha below 1, no soft mask, no blend mode other than
// Normal, no image with a soft mask, no form, pattern or Type 3 font that
// is itself transparent). A mask whose data cannot be decoded, a form
// without resources of its own, and a form that may be drawn with
// transparency from outside (a soft mask's group, the appearance of an
// annotation of less than full opacity, anything that resources with a
// transparent graphics state can draw) keep what they have.
IdleTransparencyReport remove_idle_transparency(QPDF& document);

}  // namespace kavelo::pdf
