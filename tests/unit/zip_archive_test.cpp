/*
 * Builds ZIP archives in memory with the writer and opens them again with the reader, so both
 * sides are tested against each other. One mixed archive serves as the valid starting point; other
 * tests copy it, cut it, overwrite single header fields or flip bytes. Entries whose header
 * disagrees with their data are made by passing both separately to copy_raw. Opening checks the
 * end record and the directory, while faults in a single entry show up only when that entry is
 * read.
 */
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <chrono>
#include <string>
#include <vector>

#include "documents/zip_archive.hpp"
#include "documents/zip_writer.hpp"

namespace kavelo::zip {
namespace {

using namespace std::chrono;

// The buffer is far larger than bzip2 needs in the worst case, which is about one percent plus 600
// bytes. The length goes in as capacity and comes back as the size used, hence the final resize.
// The cast is needed because the library takes a non-const source, which it does not change.
std::string bzip2_of(const std::string& text) {
    std::string out(text.size() * 2 + 600, '\0');
    unsigned int length = static_cast<unsigned int>(out.size());
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(text.data()),
                                       static_cast<unsigned int>(text.size()), 9, 0, 0),
              BZ_OK);
    out.resize(length);
    return out;
}

std::string zstd_of(const std::string& text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t length = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3);
    EXPECT_FALSE(ZSTD_isError(length));
    out.resize(length);
    return out;
}

std::uint32_t crc_of(const std::string& text) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

// Checksum and uncompressed size come from the content, the compressed size from the data as
// stored. The two need not belong together, which lets tests describe an entry falsely or use a
// method that nothing here can compress.
Entry entry_of(const std::string& name, std::uint16_t method, const std::string& content, const std::string& data) {
    Entry entry;
    entry.name = name;
    entry.version_made_by = 0x0314;
    entry.version_needed = 20;
    entry.method = method;
    entry.dos_time = 0x6000;
    entry.dos_date = 0x5a21;
    entry.crc32 = crc_of(content);
    entry.compressed_size = static_cast<std::uint32_t>(data.size());
    entry.uncompressed_size = static_cast<std::uint32_t>(content.size());
    entry.external_attributes = 0100600u << 16;
    return entry;
}

// The writer's sink holds a pointer to this object, so a Built must stay where it was created: a
// copy would go on writing into the original's bytes. The bytes are declared first so that they
// exist before the writer and outlive it.
struct Built {
    std::string bytes;
    Writer writer{[this](std::string_view more) -> Status {
        bytes.append(more);
        return {};
    }};
};

// The long run of one letter makes the text compressible, and the umlauts show that contents are
// handled as bytes.
const std::string body = "<w:document>Grüß Gott, Frau Notarin! " + std::string(300, 'x') + "</w:document>";

// An archive with one entry of every method the reader knows, a directory,
// and an entry written with a data descriptor.
std::string mixed_archive() {
    // The first entry must stay stored.txt, because a later test damages the first directory
    // record and expects that name in the message. Adding or removing an entry also changes the
    // count of 8 that other tests expect.
    Built built;
    EXPECT_TRUE(built.writer.copy_raw(entry_of("stored.txt", 0, body, body), body));
    EXPECT_TRUE(built.writer.add_deflated("deflated.xml", body, {0x6000, 0x5a21}));
    const std::string bz = bzip2_of(body);
    EXPECT_TRUE(built.writer.copy_raw(entry_of("bzip2.xml", 12, body, bz), bz));
    const std::string zs = zstd_of(body);
    EXPECT_TRUE(built.writer.copy_raw(entry_of("zstd.xml", 93, body, zs), zs));
    EXPECT_TRUE(built.writer.copy_raw(entry_of("zstd-old.xml", 20, body, zs), zs));
    EXPECT_TRUE(built.writer.copy_raw(entry_of("word/", 0, "", ""), ""));
    // Bit 3 of the flags announces a data descriptor: checksum and sizes then follow the data
    // instead of standing in the local header.
    Entry described = entry_of("described.xml", 12, body, bz);
    described.flags = 0x0008;
    EXPECT_TRUE(built.writer.copy_raw(described, bz));
    // Method 99 can't be unpacked, but the writer passes the bytes through without looking at
    // them.
    Entry unknown = entry_of("unknown.bin", 99, "egal", "opaque bytes");
    EXPECT_TRUE(built.writer.copy_raw(unknown, "opaque bytes"));
    EXPECT_TRUE(built.writer.finish());
    return built.bytes;
}

TEST(ZipArchive, ReadsEveryKnownMethodAndChecksTheCrc) {
    auto archive = Archive::open(mixed_archive());
    ASSERT_TRUE(archive) << archive.error().message;
    ASSERT_EQ(archive->size(), 8u);
    for (const char* name : {"stored.txt", "deflated.xml", "bzip2.xml", "zstd.xml", "zstd-old.xml", "described.xml"}) {
        const auto index = archive->find(name);
        ASSERT_TRUE(index) << name;
        auto content = archive->read(*index);
        ASSERT_TRUE(content) << name << ": " << content.error().message;
        EXPECT_EQ(*content, body) << name;
    }
    auto directory = archive->read(*archive->find("word/"));
    ASSERT_TRUE(directory);
    EXPECT_EQ(*directory, "");
    // An unknown method fails only when the entry is read. The archive still opens, and its other
    // entries stay usable.
    auto unknown = archive->read(*archive->find("unknown.bin"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "Kompressionsmethode 99 wird nicht unterstützt (unknown.bin)");
}

TEST(ZipArchive, NamesAreMatchedExactly) {
    auto archive = Archive::open(mixed_archive());
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->find("Stored.txt"));
    EXPECT_FALSE(archive->find("stored.txt "));
    EXPECT_FALSE(archive->find("/stored.txt"));
}

TEST(ZipArchive, RawCopyKeepsEveryEntryByteForByte) {
    auto source = Archive::open(mixed_archive());
    ASSERT_TRUE(source);
    Built copy;
    for (std::size_t i = 0; i < source->size(); ++i) {
        // Raw data is never unpacked, so even the entry with the unknown method is copied. Flags
        // are compared below as well, because losing bit 3 would change the layout of the entry.
        auto data = source->raw_data(i);
        ASSERT_TRUE(data) << data.error().message;
        ASSERT_TRUE(copy.writer.copy_raw(source->entry(i), *data));
    }
    ASSERT_TRUE(copy.writer.finish());
    auto copied = Archive::open(copy.bytes);
    ASSERT_TRUE(copied) << copied.error().message;
    ASSERT_EQ(copied->size(), source->size());
    for (std::size_t i = 0; i < source->size(); ++i) {
        const Entry& a = source->entry(i);
        const Entry& b = copied->entry(i);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.method, b.method);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.crc32, b.crc32);
        EXPECT_EQ(a.compressed_size, b.compressed_size);
        EXPECT_EQ(a.uncompressed_size, b.uncompressed_size);
        EXPECT_EQ(a.dos_time, b.dos_time);
        EXPECT_EQ(a.dos_date, b.dos_date);
        EXPECT_EQ(a.external_attributes, b.external_attributes);
        EXPECT_EQ(*source->raw_data(i), *copied->raw_data(i));
    }
    // No archive comment: the file ends with the 22-byte end record.
    EXPECT_EQ(copy.bytes.substr(copy.bytes.size() - 2), std::string(2, '\0'));
    // Searching from the front also shows that the signature occurs nowhere earlier in the file.
    EXPECT_EQ(copy.bytes.find("PK\x05\x06"), copy.bytes.size() - 22);
}

TEST(ZipArchive, DataDescriptorFollowsTheData) {
    Built built;
    Entry entry = entry_of("a.txt", 0, "abc", "abc");
    entry.flags = 0x0008;
    ASSERT_TRUE(built.writer.copy_raw(entry, "abc"));
    ASSERT_TRUE(built.writer.finish());
    // Local header (30 + 5 name bytes), the data, then the descriptor.
    const std::string descriptor = built.bytes.substr(30 + 5 + 3, 16);
    // The 16 bytes are the signature, the checksum and the two sizes, four bytes each. Only the
    // signature is compared here.
    EXPECT_EQ(descriptor.substr(0, 4), "PK\x07\x08");
    // Bytes 14 to 25 of the local header hold checksum, compressed size and uncompressed size.
    // They are zero because the descriptor carries the real values.
    EXPECT_EQ(built.bytes.substr(14, 12), std::string(12, '\0'));
}

TEST(ZipArchive, RefusesDamagedArchivesWithAReason) {
    const std::string good = mixed_archive();
    const std::size_t end = good.find("PK\x05\x06");
    // Returns a changed copy with the value written in little-endian order, as ZIP stores its
    // numbers: 0x7fffffff becomes ff ff ff 7f. The valid archive stays untouched for the next
    // case.
    auto with_u32 = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // In the end record, offset 12 holds the size of the central directory and offset 16 its
    // start. A start equal to the file size leaves no room for the directory. All bits set is the
    // ZIP64 marker and gets its own message rather than the one for a bad range. Cutting 30 bytes
    // removes the whole 22-byte end record and the last 8 bytes of the directory.
    const std::vector<Case> cases = {
        {"text file", "Dies ist keine Word-Datei.\n", "Ende des zentralen Verzeichnisses nicht gefunden (keine ZIP-Datei)"},
        {"empty", "", "Ende des zentralen Verzeichnisses nicht gefunden (keine ZIP-Datei)"},
        {"directory past the end", with_u32(end + 16, static_cast<std::uint32_t>(good.size())),
         "Das zentrale Verzeichnis liegt außerhalb der Datei"},
        {"directory size past the end", with_u32(end + 12, 0x7fffffff),
         "Das zentrale Verzeichnis liegt außerhalb der Datei"},
        {"zip64 marker", with_u32(end + 16, 0xffffffff), "ZIP64-Archive werden nicht unterstützt"},
        {"truncated", good.substr(0, good.size() - 30),
         "Ende des zentralen Verzeichnisses nicht gefunden (keine ZIP-Datei)"},
    };
    for (const auto& c : cases) {
        auto archive = Archive::open(c.bytes);
        ASSERT_FALSE(archive) << c.what;
        EXPECT_EQ(archive.error().message, c.message) << c.what;
    }
}

TEST(ZipArchive, EntriesThatLieAboutThemselvesAreRefused) {
    auto with_entry = [](Entry entry, const std::string& data) {
        Built built;
        EXPECT_TRUE(built.writer.copy_raw(entry, data));
        EXPECT_TRUE(built.writer.finish());
        return built.bytes;
    };
    Entry wrong_crc = entry_of("a.xml", 0, body, body);
    // Flipping one bit is enough, since the checksum must match exactly.
    wrong_crc.crc32 ^= 1;
    Entry too_short = entry_of("a.xml", 0, body, body);
    // The stored data keeps its length, so the header now promises one byte more than there is.
    too_short.uncompressed_size += 1;
    // Lets the writer produce real deflate data and takes it out again in raw form. The result is
    // copied into a string because the archive ends with this lambda.
    const std::string deflated = [] {
        Built built;
        EXPECT_TRUE(built.writer.add_deflated("a.xml", body, {}));
        EXPECT_TRUE(built.writer.finish());
        auto archive = Archive::open(built.bytes);
        return std::string(*archive->raw_data(0));
    }();
    Entry deflate_long = entry_of("a.xml", 8, body, deflated);
    // The opposite error: the data unpacks to one byte more than announced, and the reader must
    // refuse it rather than cut the content short.
    deflate_long.uncompressed_size -= 1;
    // The compressed size matches the shortened data, so the entry is consistent on the outside
    // and only unpacking finds that the stream ends too early.
    Entry deflate_cut = entry_of("a.xml", 8, body, deflated.substr(0, deflated.size() / 2));
    Entry encrypted = entry_of("a.xml", 0, body, body);
    encrypted.flags = 1;
    // The data starts like a bzip2 stream, so the refusal comes from what follows the header.
    Entry bzip_garbage = entry_of("a.xml", 12, body, "BZh9 no bzip2 here");
    struct Case {
        std::string bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {with_entry(wrong_crc, body), "CRC-Prüfsumme stimmt nicht (a.xml)"},
        {with_entry(too_short, body), "Die entpackte Größe stimmt nicht mit dem Verzeichnis überein (a.xml)"},
        {with_entry(deflate_long, deflated), "Die entpackte Größe stimmt nicht mit dem Verzeichnis überein (a.xml)"},
        {with_entry(deflate_cut, deflated.substr(0, deflated.size() / 2)), "Deflate-Daten sind unvollständig (a.xml)"},
        {with_entry(encrypted, body), "Der Eintrag ist verschlüsselt (a.xml)"},
        {with_entry(bzip_garbage, "BZh9 no bzip2 here"), "bzip2-Daten sind beschädigt (a.xml)"},
    };
    for (const auto& c : cases) {
        auto archive = Archive::open(c.bytes);
        // Opening must succeed in each case, which shows that the refusal comes from reading the
        // entry.
        ASSERT_TRUE(archive) << archive.error().message;
        auto content = archive->read(0);
        ASSERT_FALSE(content) << c.message;
        EXPECT_EQ(content.error().message, c.message);
    }
}

TEST(ZipArchive, LocalHeaderOutsideTheDataIsRefused) {
    std::string bytes = mixed_archive();
    const std::size_t directory = bytes.find("PK\x01\x02");
    // The first entry's local header offset now points into the directory.
    const auto offset = static_cast<std::uint32_t>(directory);
    // Offset 42 of a directory record holds the position of the entry's local header. It now leads
    // to a directory signature, PK 01 02, where a local header must begin with PK 03 04.
    for (int i = 0; i < 4; ++i) bytes[directory + 42 + i] = static_cast<char>(offset >> (8 * i));
    auto archive = Archive::open(bytes);
    ASSERT_TRUE(archive);
    auto data = archive->raw_data(0);
    ASSERT_FALSE(data);
    EXPECT_EQ(data.error().message, "Lokaler Dateikopf fehlt oder ist beschädigt (stored.txt)");
}

// Every truncation and many single-byte changes of a valid archive: the
// reader answers with an error or with content, never reads outside the
// buffer (the sanitizer build runs this too).
TEST(ZipArchive, SurvivesEveryTruncationAndByteFlip) {
    const std::string good = mixed_archive();
    // Results are ignored on purpose, because a changed archive may still be readable. A failure
    // shows up as a crash or a sanitizer report, not as a failed expectation.
    auto exercise = [](const std::string& bytes) {
        auto archive = Archive::open(bytes);
        if (!archive) return;
        for (std::size_t i = 0; i < archive->size(); ++i) {
            (void)archive->raw_data(i);
            (void)archive->read(i);
        }
    };
    for (std::size_t length = 0; length < good.size(); ++length) exercise(good.substr(0, length));
    for (std::size_t at = 0; at < good.size(); at += 3) {
        std::string bytes = good;
        // Inverts all eight bits of the byte. Each round starts from a fresh copy, so exactly one
        // byte differs from the valid archive.
        bytes[at] = static_cast<char>(bytes[at] ^ 0xff);
        exercise(bytes);
    }
}

TEST(ZipArchive, AnArchiveCommentIsSkipped) {
    std::string bytes = mixed_archive();
    // The last two bytes of the end record give the comment length, low byte first. Setting 5
    // matches the five letters appended next, and the end record no longer sits exactly 22 bytes
    // before the end of the file.
    bytes[bytes.size() - 2] = 5;
    bytes += "Hallo";
    auto archive = Archive::open(bytes);
    ASSERT_TRUE(archive) << archive.error().message;
    EXPECT_EQ(archive->size(), 8u);
}

TEST(ZipWriter, DosTimeIsUtcAndClampedToTheZipRange) {
    // 2026-12-17 14:45:31 UTC: 14<<11 | 45<<5 | 31/2 and (2026-1980)<<9 | 12<<5 | 17.
    const auto when = sys_days(year(2026) / 12 / 17) + hours(14) + minutes(45) + seconds(31);
    // The sum is 28672 + 1440 + 15 = 30127 for the time and 23552 + 384 + 17 = 23953 for the date.
    // Seconds are stored in steps of two, so 31 is rounded down and reads back as 30.
    const DosDateTime dos = dos_date_time_utc(when);
    EXPECT_EQ(dos.time, 30127);
    EXPECT_EQ(dos.date, 23953);
    // The year has seven bits, so 1980 + 127 = 2107 is the last one that fits. Times on either
    // side of the range fall back to the same earliest value, including the late one, and the hour
    // is dropped as well.
    for (const auto outside : {sys_days(year(1979) / 12 / 31) + hours(23), sys_days(year(2108) / 1 / 1) + hours(1)}) {
        const DosDateTime clamped = dos_date_time_utc(outside);
        EXPECT_EQ(clamped.time, 0);
        EXPECT_EQ(clamped.date, 33);  // 1980-01-01
    }
}

TEST(ZipWriter, NewDeflateEntryIsAnOrdinaryFile) {
    Built built;
    ASSERT_TRUE(built.writer.add_deflated("word/document.xml", body, {1, 2}));
    ASSERT_TRUE(built.writer.finish());
    auto archive = Archive::open(built.bytes);
    ASSERT_TRUE(archive);
    const Entry& entry = archive->entry(0);
    EXPECT_EQ(entry.method, 8);
    EXPECT_EQ(entry.external_attributes, 0100644u << 16);
    // Neither encryption (bit 0) nor a data descriptor (bit 3) may be set; other flag bits are
    // left open.
    EXPECT_EQ(entry.flags & 0x0009, 0);
    EXPECT_EQ(*archive->read(0), body);
}

TEST(ZipWriter, SinkErrorsAreReported) {
    int calls = 0;
    Writer writer([&calls](std::string_view) -> Status {
        // The first write succeeds and the second fails, so the error strikes in the middle of an
        // entry. This relies on add_deflated calling the sink at least twice. The sink's message
        // must come back unchanged.
        if (++calls > 1) return fail("Kein Platz auf dem Gerät");
        return {};
    });
    auto added = writer.add_deflated("a.xml", body, {});
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message, "Kein Platz auf dem Gerät");
}

}  // namespace
}  // namespace kavelo::zip
