// Reading a ZIP archive held in memory: the central directory, one entry's
// content, and every entry's compressed bytes for a raw copy. Every length
// and offset is checked against the buffer; a damaged or hostile archive
// gives an error text, never a read outside the buffer. Archives that need
// ZIP64 or span several disks are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace kavelo::zip {

// One entry as the central directory describes it.
struct Entry {
    std::string name;
    std::uint16_t version_made_by = 0;
    std::uint16_t version_needed = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t uncompressed_size = 0;
    std::uint16_t internal_attributes = 0;
    std::uint32_t external_attributes = 0;
    std::uint32_t local_header_offset = 0;

    bool encrypted() const { return (flags & 0x0001) != 0; }
    bool has_data_descriptor() const { return (flags & 0x0008) != 0; }
};

// The largest entry that read() decompresses.
inline constexpr std::uint64_t max_read_size = 256u * 1024 * 1024;

class Archive {
public:
    // Reads the central directory. The error says why the bytes are no
    // readable ZIP archive.
    static Result<Archive> open(std::string bytes);

    std::size_t size() const { return entries_.size(); }
    const Entry& entry(std::size_t index) const { return entries_[index]; }

    // The index of the first entry whose name equals name byte for byte.
    std::optional<std::size_t> find(std::string_view name) const;

    // The entry's compressed bytes, found through its local header.
    Result<std::string_view> raw_data(std::size_t index) const;

    // The entry's content, decompressed and checked against its CRC-32.
    // Encrypted entries and entries above max_read_size are refused.
    Result<std::string> read(std::size_t index) const;

private:
    Archive(std::string bytes, std::vector<Entry> entries, std::size_t data_end)
        : bytes_(std::move(bytes)), entries_(std::move(entries)), data_end_(data_end) {}

    std::string bytes_;
    std::vector<Entry> entries_;
    std::size_t data_end_ = 0;  // where the central directory begins
};

}  // namespace kavelo::zip
