/*
 * Takes ownership of a whole ZIP file in memory, parses its central directory once, and then
 * serves entries by index. open() locates the end record, checks it and walks the directory it
 * points to; the later methods rely on the resulting entry list and on the directory's start,
 * which bounds all entry data. raw_data() goes through an entry's local header to a view of the
 * compressed bytes, and read() builds on it by decompressing and checking the CRC. Sizes, method
 * and checksum come from the central directory; the local header supplies only its signature and
 * two lengths.
 */
#include "documents/zip_archive.hpp"

#include <utility>

#include "documents/zip_codecs.hpp"

namespace kavelo::zip {

namespace {

// The signatures are compared as little-endian numbers, so 0x04034b50 stands in the file as the
// bytes 50 4b 03 04.
constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
// The sizes cover only the fixed part of each record; names, extra fields and comments of variable
// length follow it.
constexpr std::size_t local_header_size = 30;
constexpr std::size_t central_header_size = 46;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t max_comment_size = 0xffff;

// Little-endian fields at an offset that the caller has checked.
std::uint16_t u16(std::string_view bytes, std::size_t at) {
    // Without the unsigned char casts a byte from 0x80 up could be sign-extended and overwrite the
    // other half. The bytes 16 00 (hex) give 22.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    // The upper half is widened to unsigned 32 bits before the shift, so that it is not shifted
    // into the sign bit of an int.
    return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

// True when [at, at + length) lies inside a buffer of size total.
bool fits(std::size_t total, std::uint64_t at, std::uint64_t length) { return at <= total && length <= total - at; }

// The end-of-central-directory record: the last signature from which a
// whole record with its comment fits into the buffer.
std::optional<std::size_t> find_end_record(std::string_view bytes) {
    // Also keeps the subtraction in the next line from wrapping around.
    if (bytes.size() < end_record_size) return std::nullopt;
    const std::size_t last = bytes.size() - end_record_size;
    // The comment length is a 16-bit field, so the record can start at most 65535 bytes before the
    // last possible position.
    const std::size_t first = last > max_comment_size ? last - max_comment_size : 0;
    // Runs backwards from last to first, both included: for a 100-byte file from 78 down to 0. The
    // comparison uses the value before the decrement, which lets the unsigned counter reach 0 and
    // stop.
    for (std::size_t at = last + 1; at-- > first;) {
        if (u32(bytes, at) != end_signature) continue;
        // The signature bytes can also turn up by chance, for example inside the comment, so a
        // match counts only if its declared comment fits into the rest of the buffer.
        if (fits(bytes.size(), at + end_record_size, u16(bytes, at + 20))) return at;
    }
    return std::nullopt;
}

}  // namespace

Result<Archive> Archive::open(std::string bytes) {
    const std::string_view view(bytes);
    const auto end = find_end_record(view);
    if (!end) return fail("Ende des zentralen Verzeichnisses nicht gefunden (keine ZIP-Datei)");
    const std::size_t at = *end;
    const std::uint16_t disk = u16(view, at + 4);
    const std::uint16_t directory_disk = u16(view, at + 6);
    const std::uint16_t entries_here = u16(view, at + 8);
    const std::uint16_t entries_total = u16(view, at + 10);
    const std::uint32_t directory_size = u32(view, at + 12);
    const std::uint32_t directory_offset = u32(view, at + 16);
    // The ZIP64 locator is 20 bytes long and stands directly before the end record.
    if (at >= 20 && u32(view, at - 20) == zip64_locator_signature) {
        return fail("ZIP64-Archive werden nicht unterstützt");
    }
    // A field filled with ones means that the real value is in a ZIP64 record.
    if (entries_total == 0xffff || directory_size == 0xffffffff || directory_offset == 0xffffffff) {
        return fail("ZIP64-Archive werden nicht unterstützt");
    }
    if (disk != 0 || directory_disk != 0 || entries_here != entries_total) {
        return fail("Mehrteilige ZIP-Archive werden nicht unterstützt");
    }
    // The end record's position serves as the limit, so the directory must end before it. With the
    // record at 500, offset 400 and size 100 pass, while size 101 fails.
    if (!fits(at, directory_offset, directory_size)) {
        return fail("Das zentrale Verzeichnis liegt außerhalb der Datei");
    }

    std::vector<Entry> entries;
    // The count is at most 65534 here, because 65535 was refused above, so a false count cannot
    // reserve much memory.
    entries.reserve(entries_total);
    std::size_t cursor = directory_offset;
    const std::size_t directory_end = static_cast<std::size_t>(directory_offset) + directory_size;
    for (std::size_t i = 0; i < entries_total; ++i) {
        const std::string where = " (Eintrag " + std::to_string(i + 1) + ")";
        // The fixed 46 bytes must be known to lie inside the directory before any of the fields
        // below are read.
        if (!fits(directory_end, cursor, central_header_size) || u32(view, cursor) != central_signature) {
            return fail("Das zentrale Verzeichnis ist beschädigt" + where);
        }
        Entry entry;
        entry.version_made_by = u16(view, cursor + 4);
        entry.version_needed = u16(view, cursor + 6);
        entry.flags = u16(view, cursor + 8);
        entry.method = u16(view, cursor + 10);
        entry.dos_time = u16(view, cursor + 12);
        entry.dos_date = u16(view, cursor + 14);
        entry.crc32 = u32(view, cursor + 16);
        entry.compressed_size = u32(view, cursor + 20);
        entry.uncompressed_size = u32(view, cursor + 24);
        const std::size_t name_length = u16(view, cursor + 28);
        const std::size_t extra_length = u16(view, cursor + 30);
        const std::size_t comment_length = u16(view, cursor + 32);
        const std::uint16_t start_disk = u16(view, cursor + 34);
        entry.internal_attributes = u16(view, cursor + 36);
        entry.external_attributes = u32(view, cursor + 38);
        entry.local_header_offset = u32(view, cursor + 42);
        // The extra field and comment are not kept, but they count towards the step to the next
        // header. A 5-byte name alone moves the cursor by 46 + 5 = 51.
        const std::size_t variable = name_length + extra_length + comment_length;
        if (!fits(directory_end, cursor + central_header_size, variable)) {
            return fail("Das zentrale Verzeichnis ist beschädigt" + where);
        }
        if (entry.compressed_size == 0xffffffff || entry.uncompressed_size == 0xffffffff ||
            entry.local_header_offset == 0xffffffff) {
            return fail("ZIP64-Archive werden nicht unterstützt");
        }
        if (start_disk != 0) return fail("Mehrteilige ZIP-Archive werden nicht unterstützt");
        // The name is copied, so the entries do not depend on the view when the bytes are moved
        // into the archive at the end.
        entry.name.assign(view.substr(cursor + central_header_size, name_length));
        cursor += central_header_size + variable;
        entries.push_back(std::move(entry));
    }
    return Archive(std::move(bytes), std::move(entries), directory_offset);
}

std::optional<std::size_t> Archive::find(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name) return i;
    }
    return std::nullopt;
}

// The result points into bytes_ and is valid only as long as the archive keeps them. Encryption is
// not checked here, so the raw bytes of an encrypted entry can still be copied. An index out of
// range throws from at().
Result<std::string_view> Archive::raw_data(std::size_t index) const {
    const std::string_view view(bytes_);
    const Entry& entry = entries_.at(index);
    const std::string where = " (" + entry.name + ")";
    const std::size_t at = entry.local_header_offset;
    // Entry data lies before the central directory.
    if (!fits(data_end_, at, local_header_size) || u32(view, at) != local_signature) {
        return fail("Lokaler Dateikopf fehlt oder ist beschädigt" + where);
    }
    // The local header has its own name and extra lengths, which can differ from those in the
    // directory. A header at 0 with a 5-byte name and no extra field puts the data at 35.
    const std::size_t data_at = at + local_header_size + u16(view, at + 26) + u16(view, at + 28);
    // The size comes from the directory, because the local header may hold 0 when a data
    // descriptor follows the data.
    if (!fits(data_end_, data_at, entry.compressed_size)) {
        return fail("Die Daten des Eintrags reichen über das Ende der Datei hinaus" + where);
    }
    return view.substr(data_at, entry.compressed_size);
}

Result<std::string> Archive::read(std::size_t index) const {
    const Entry& entry = entries_.at(index);
    const std::string where = " (" + entry.name + ")";
    if (entry.encrypted()) return fail("Der Eintrag ist verschlüsselt" + where);
    // Checked before decompressing, because the decoders allocate their output from this declared
    // size.
    if (entry.uncompressed_size > max_read_size) return fail("Der Eintrag ist zu groß" + where);
    auto data = raw_data(index);
    if (!data) return std::move(data).take_error();
    auto content = decompress(entry.method, *data, entry.uncompressed_size);
    // The codecs do not know which entry they work on, so its name is added here.
    if (!content) return fail(content.error().message + where);
    if (crc32_of(*content) != entry.crc32) return fail("CRC-Prüfsumme stimmt nicht" + where);
    return content;
}

}  // namespace kavelo::zip
