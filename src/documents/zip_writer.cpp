/*
 * Writes a ZIP archive from front to back into a sink, never going back to change earlier bytes.
 * copy_raw() and add_deflated() both lead to put_entry(), which writes local header and data and
 * remembers the entry with its offset; finish() turns that list into the central directory. All
 * output goes through emit(), whose byte count supplies every offset. finish() has to follow the
 * last entry, since readers find the entries through the directory. After a failed write the bytes
 * already sent stay in the output, but the entry is not listed.
 */
#include "documents/zip_writer.hpp"

#include <ctime>
#include <limits>

#include "documents/zip_codecs.hpp"

namespace kavelo::zip {

namespace {

constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t descriptor_signature = 0x08074b50;
constexpr std::uint64_t limit32 = std::numeric_limits<std::uint32_t>::max();

// Writes the low byte first and drops everything above 16 bits without notice, so callers must
// check ranges beforehand. 0x0800 becomes the bytes 00 08.
void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

}  // namespace

DosDateTime dos_date_time_utc(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    // The fallback is the earliest moment the format can express, midnight on the first day of
    // 1980. Month and day count from 1, so an all-zero date would not be valid.
    if (::gmtime_r(&seconds, &parts) == nullptr) return {0, (0 << 9) | (1 << 5) | 1};
    const int year = parts.tm_year + 1900;
    // The year has 7 bits counted from 1980, so 2107 (127) is the last one that fits.
    if (year < 1980 || year > 2107) return {0, (0 << 9) | (1 << 5) | 1};
    DosDateTime result;
    // Seconds are stored halved in 5 bits, so an odd second is lost. 13:45:31 gives 26624 + 1440 +
    // 15 = 28079.
    result.time = static_cast<std::uint16_t>(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec / 2);
    result.date = static_cast<std::uint16_t>((year - 1980) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday);
    return result;
}

Status Writer::emit(std::string_view bytes) {
    auto written = sink_(bytes);
    // The offset advances only for bytes the sink has accepted.
    if (written) offset_ += bytes.size();
    return written;
}

// The entry is taken by value, so its offset can be changed here without touching the caller's
// entry.
Status Writer::put_entry(Entry entry, std::string_view compressed) {
    // Name length and entry count go into 16-bit fields. These checks all come before the first
    // write, so a refused entry leaves the output unchanged.
    if (entry.name.size() > 0xffff) return fail("Der Name des Eintrags ist zu lang");
    if (written_.size() >= 0xffff) return fail("Zu viele Einträge für ein ZIP-Archiv ohne ZIP64");
    if (offset_ > limit32 || compressed.size() > limit32) return fail("Das Archiv würde ZIP64 benötigen");
    // Replaces the offset that a copied entry had in its source archive.
    entry.local_header_offset = static_cast<std::uint32_t>(offset_);
    // Only copied entries can have this flag, as add_deflated() does not set it. The flags are
    // written unchanged, so the descriptor must follow the data as they announce.
    const bool descriptor = entry.has_data_descriptor();
    std::string header;
    put32(header, local_signature);
    put16(header, entry.version_needed);
    put16(header, entry.flags);
    put16(header, entry.method);
    put16(header, entry.dos_time);
    put16(header, entry.dos_date);
    // With a data descriptor the sizes follow the data.
    put32(header, descriptor ? 0 : entry.crc32);
    put32(header, descriptor ? 0 : entry.compressed_size);
    put32(header, descriptor ? 0 : entry.uncompressed_size);
    put16(header, static_cast<std::uint32_t>(entry.name.size()));
    // Length of the extra field: Entry does not carry one, so a copied entry loses the one it had.
    put16(header, 0);
    header += entry.name;
    if (auto status = emit(header); !status) return status;
    if (auto status = emit(compressed); !status) return status;
    if (descriptor) {
        std::string trailer;
        put32(trailer, descriptor_signature);
        put32(trailer, entry.crc32);
        put32(trailer, entry.compressed_size);
        put32(trailer, entry.uncompressed_size);
        if (auto status = emit(trailer); !status) return status;
    }
    // Reached only when every part has been written, so the directory never names an incomplete
    // entry.
    written_.push_back(std::move(entry));
    return {};
}

Status Writer::copy_raw(const Entry& entry, std::string_view compressed) {
    // The headers state entry.compressed_size, so a different number of bytes would shift what
    // readers expect after the data. The content is neither unpacked nor checked against its CRC.
    if (compressed.size() != entry.compressed_size) return fail("Die Größe der Daten stimmt nicht mit dem Eintrag überein");
    return put_entry(entry, compressed);
}

Status Writer::add_deflated(std::string_view name, std::string_view content, DosDateTime when, int level) {
    // Checked before compressing, since the uncompressed size must fit a 32-bit field too; the
    // compressed size is checked separately because data that does not compress can grow.
    if (content.size() > limit32) return fail("Der Eintrag würde ZIP64 benötigen");
    auto compressed = deflate_raw(content, level);
    if (!compressed) return std::move(compressed).take_error();
    if (compressed->size() > limit32) return fail("Der Eintrag würde ZIP64 benötigen");
    Entry entry;
    entry.name = std::string(name);
    entry.version_made_by = 3 << 8 | 20;  // Unix, ZIP 2.0
    entry.version_needed = 20;
    entry.flags = 0x0800;  // the name is UTF-8
    entry.method = 8;
    entry.dos_time = when.time;
    entry.dos_date = when.date;
    entry.crc32 = crc32_of(content);
    entry.compressed_size = static_cast<std::uint32_t>(compressed->size());
    entry.uncompressed_size = static_cast<std::uint32_t>(content.size());
    // The Unix mode sits in the upper 16 bits: octal 0100644 is 0x81a4, giving 0x81a40000. Readers
    // take it as a mode because the high byte of version_made_by names Unix.
    entry.external_attributes = 0100644u << 16;  // regular file, rw-r--r--
    return put_entry(std::move(entry), *compressed);
}

Status Writer::finish() {
    if (offset_ > limit32) return fail("Das Archiv würde ZIP64 benötigen");
    // This is where the directory will begin, so it must be taken before the directory is emitted.
    const std::uint64_t directory_offset = offset_;
    // Collected in memory first, because the end record needs its total size. Entries keep the
    // order in which they were added, and names are not checked for duplicates.
    std::string directory;
    for (const Entry& entry : written_) {
        put32(directory, central_signature);
        put16(directory, entry.version_made_by);
        put16(directory, entry.version_needed);
        put16(directory, entry.flags);
        put16(directory, entry.method);
        put16(directory, entry.dos_time);
        put16(directory, entry.dos_date);
        put32(directory, entry.crc32);
        put32(directory, entry.compressed_size);
        put32(directory, entry.uncompressed_size);
        put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        put16(directory, 0);  // extra field
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, entry.internal_attributes);
        put32(directory, entry.external_attributes);
        put32(directory, entry.local_header_offset);
        directory += entry.name;
    }
    if (directory.size() > limit32) return fail("Das Archiv würde ZIP64 benötigen");
    std::string end;
    put32(end, end_signature);
    // This and the next field are disk numbers, both 0 for a single file; the entry count then
    // appears twice, for this disk and for the whole archive.
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<std::uint32_t>(written_.size()));
    put16(end, static_cast<std::uint32_t>(written_.size()));
    put32(end, static_cast<std::uint32_t>(directory.size()));
    put32(end, static_cast<std::uint32_t>(directory_offset));
    put16(end, 0);  // no archive comment
    // With no entries the directory is empty and only the 22-byte end record is written.
    return emit(directory + end);
}

}  // namespace kavelo::zip
