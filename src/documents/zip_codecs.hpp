// The compression methods of ZIP entries, over zlib, libbz2 and libzstd.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::zip {

enum class Method : std::uint16_t {
    Stored = 0,
    Deflate = 8,
    Bzip2 = 12,
    Zstd = 93,
    ZstdLegacy = 20,  // the number older writers used for Zstandard
};

// Decompresses data of the given ZIP method into exactly expected_size
// bytes; more or fewer bytes, corrupt data and unknown methods are errors.
Result<std::string> decompress(std::uint16_t method, std::string_view data, std::uint64_t expected_size);

// Raw Deflate (no zlib header) at the given level, as ZIP method 8 stores it.
Result<std::string> deflate_raw(std::string_view data, int level);

// The CRC-32 of ZIP (zlib's crc32).
std::uint32_t crc32_of(std::string_view data);

}  // namespace kavelo::zip
