// Writing a ZIP archive to a byte sink: entries copied raw from another
// archive, new Deflate entries, and the central directory. No archive
// comment, no extra fields, no ZIP64.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/zip_archive.hpp"
#include "lib/result.hpp"

namespace kavelo::zip {

// Takes the next bytes of the archive; the error is the sink's text.
using Sink = std::function<Status(std::string_view)>;

struct DosDateTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// The MS-DOS time and date of a moment in UTC; 1980-01-01 00:00:00 for a
// moment whose year lies outside 1980 to 2107.
DosDateTime dos_date_time_utc(std::chrono::system_clock::time_point when);

class Writer {
public:
    explicit Writer(Sink sink) : sink_(std::move(sink)) {}

    // Copies an entry with its compressed bytes, method, CRC, sizes, time,
    // flags and attributes unchanged; extra fields and the entry comment
    // are left out. An entry written with a data descriptor keeps it.
    Status copy_raw(const Entry& entry, std::string_view compressed);

    // A new entry holding content, compressed with Deflate at the level,
    // as an ordinary file with permissions 0644.
    Status add_deflated(std::string_view name, std::string_view content, DosDateTime when, int level = 6);

    // Writes the central directory and its end record.
    Status finish();

private:
    Status put_entry(Entry entry, std::string_view compressed);
    Status emit(std::string_view bytes);

    Sink sink_;
    std::vector<Entry> written_;
    std::uint64_t offset_ = 0;
};

}  // namespace kavelo::zip
