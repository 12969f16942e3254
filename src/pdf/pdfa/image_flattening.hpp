// A soft-masked image drawn onto empty paper (a letterhead logo with an
// alpha channel, an icon, a screenshot) replaced by the same image
// composited against white, without its mask: what every viewer shows, and
// what Ghostscript can keep without turning the page into a picture. A
// change is kept only where renderings of the page before and after agree.
// C++17 (its source includes qpdf).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "lib/result.hpp"
#include "pdf/pdfa/page_look.hpp"

class QPDF;

namespace kavelo::pdf {

// The image composited against white (the soft mask's opacity, with its
// Matte, over white paper), as a new image of 8 bits per component in the
// image's colour space (an indexed image in the space of its palette);
// none when the image or its mask cannot be read this way (colour spaces
// other than Gray, RGB, CMYK, their calibrated and ICC forms and Indexed
// over them; a Decode array on the image). Throws what qpdf throws for data
// that cannot be decoded.
std::optional<QPDFObjectHandle> composited_on_white(QPDF& document, QPDFObjectHandle image);

struct FlatteningReport {
    // Pages whose soft-masked images became opaque ones.
    std::size_t pages = 0;
    // Pages where the change was tried but did not look alike.
    std::size_t refused = 0;
};

// Replaces, on every page, the soft-masked images it draws only onto empty
// paper by their composites, where the look check agrees; a page whose
// check fails or cannot run stays as it is. Every changed page gets
// resources of its own, so other pages that draw the same image keep it.
FlatteningReport flatten_soft_masked_images(QPDF& document, const LookCheck& look_alike);

}  // namespace kavelo::pdf
