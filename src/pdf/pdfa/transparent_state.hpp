// Whether a graphics state draws with transparency, which PDF/A-1 does not
// have: Ghostscript turns a page that uses such a state into a picture.
// C++17 (its source includes qpdf).
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

namespace kavelo::pdf {

// A constant alpha below 1 (/CA, /ca), a soft mask (/SMask dictionary) or a
// blend mode other than Normal and Compatible (/BM, a name or the first of
// an array). Anything that is not a dictionary draws nothing transparent.
bool draws_with_transparency(QPDFObjectHandle state);

}  // namespace kavelo::pdf
