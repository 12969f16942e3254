// A run of consecutive pages of a PDF, the unit that one Ghostscript process
// converts when a file is converted in ranges.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavelo::pdf {

// Pages first to first + count - 1 (counted from 0) and their summed work.
struct PageRange {
    std::size_t first = 0;
    std::size_t count = 0;
    std::uint64_t weight = 0;
    bool operator==(const PageRange& other) const {
        return first == other.first && count == other.count && weight == other.weight;
    }
};

}  // namespace kavelo::pdf
