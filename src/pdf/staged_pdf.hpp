// A written PDF that does not stand under its name yet: complete in a
// temporary file beside its target, where it can still be converted, and
// moved onto the target only when it is what the answer announces.
#pragma once

#include "pdf/page_loss.hpp"
#include "platform/replacing_write.hpp"

namespace kavelo::pdf {

struct StagedPdf {
    platform::ReplacingWrite file;  // finished: see ReplacingWrite::finish_writing
    PageLosses losses;              // sources that lost pages their trees announce
};

}  // namespace kavelo::pdf
