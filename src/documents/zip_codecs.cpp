/*
 * Unpacks ZIP entry data in memory and packs data as raw Deflate. decompress() chooses the library
 * by method number; the three library decoders each allocate their output up front from the
 * expected size, run over the whole input and return content only if exactly that many bytes came
 * out. Each call sets up and releases its own library state, so calls share nothing. The checksum
 * is a separate function: decompress() does not verify it, its caller must.
 */
#include "documents/zip_codecs.hpp"

#include <bzlib.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>

namespace kavelo::zip {

namespace {

std::string size_mismatch() { return "Die entpackte Größe stimmt nicht mit dem Verzeichnis überein"; }

// The archive reader passes at most 32-bit sizes (no ZIP64), so zlib's and
// libbz2's unsigned int counters hold every buffer whole. The output buffer
// has one byte more than expected, so that data that is too long shows.
Result<std::string> inflate_raw(std::string_view data, std::uint64_t expected_size) {
    // With 100 bytes expected the buffer holds 101, so a stream that is too long produces 101
    // bytes instead of seeming to fit.
    std::string out(expected_size + 1, '\0');
    z_stream stream{};
    // Negative window bits select raw Deflate without zlib header and checksum; the maximum window
    // accepts streams made with any smaller one.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return fail("zlib konnte nicht gestartet werden");
    // zlib declares the input pointer as non-const but only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Input and output are complete, so one call with Z_FINISH either reaches the end of the
    // stream or shows that something is wrong.
    const int status = inflate(&stream, Z_FINISH);
    // Message and byte count are taken before inflateEnd() tears the stream down.
    const std::string message = stream.msg != nullptr ? stream.msg : "";
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status == Z_DATA_ERROR) return fail("Deflate-Daten sind beschädigt (" + message + ")");
    // Must come before the test for the stream's end: output that is too long fills the buffer
    // first, so the end is not reached either and the error would wrongly say that data is
    // missing.
    if (produced > expected_size) return fail(size_mismatch());
    if (status != Z_STREAM_END) return fail("Deflate-Daten sind unvollständig");
    if (produced != expected_size) return fail(size_mismatch());
    out.resize(produced);
    return out;
}

Result<std::string> bunzip2(std::string_view data, std::uint64_t expected_size) {
    std::string out(expected_size + 1, '\0');
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return fail("libbz2 konnte nicht gestartet werden");
    stream.next_in = const_cast<char*>(data.data());
    stream.avail_in = static_cast<unsigned int>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<unsigned int>(out.size());
    // After the loop BZ_OK means that input or output ran out before the end of the stream; the
    // checks below tell the two apart. Empty input never enters the loop and is reported as
    // incomplete.
    int status = BZ_OK;
    // BZ2_bzDecompress returns BZ_OK while it makes progress.
    while (status == BZ_OK && stream.avail_in > 0 && stream.avail_out > 0) status = BZ2_bzDecompress(&stream);
    // Derived from the space left, because libbz2 splits its own output total over two 32-bit
    // fields.
    const std::size_t produced = out.size() - stream.avail_out;
    BZ2_bzDecompressEnd(&stream);
    if (status != BZ_OK && status != BZ_STREAM_END) return fail("bzip2-Daten sind beschädigt");
    if (produced > expected_size) return fail(size_mismatch());
    if (status != BZ_STREAM_END) return fail("bzip2-Daten sind unvollständig");
    if (produced != expected_size) return fail(size_mismatch());
    out.resize(produced);
    return out;
}

Result<std::string> unzstd(std::string_view data, std::uint64_t expected_size) {
    std::string out(expected_size + 1, '\0');
    const std::size_t produced = ZSTD_decompress(out.data(), out.size(), data.data(), data.size());
    // The return value is either a size or an encoded error, so it must be tested before it is
    // compared. One byte too many gives the size error below; still longer content does not fit
    // the buffer and is reported here with zstd's own message.
    if (ZSTD_isError(produced)) {
        return fail("Zstandard-Daten sind beschädigt (" + std::string(ZSTD_getErrorName(produced)) + ")");
    }
    if (produced != expected_size) return fail(size_mismatch());
    out.resize(produced);
    return out;
}

}  // namespace

Result<std::string> decompress(std::uint16_t method, std::string_view data, std::uint64_t expected_size) {
    // The enum has a fixed underlying type, so the cast is valid for any 16-bit number; one
    // without a case leaves the switch and reaches the error at the end.
    switch (static_cast<Method>(method)) {
        case Method::Stored:
            if (data.size() != expected_size) return fail(size_mismatch());
            return std::string(data);
        case Method::Deflate:
            return inflate_raw(data, expected_size);
        case Method::Bzip2:
            return bunzip2(data, expected_size);
        case Method::Zstd:
        case Method::ZstdLegacy:
            return unzstd(data, expected_size);
    }
    return fail("Kompressionsmethode " + std::to_string(method) + " wird nicht unterstützt");
}

Result<std::string> deflate_raw(std::string_view data, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return fail("zlib konnte nicht gestartet werden");
    }
    // deflateBound() gives an upper limit for this stream's settings, so it needs the initialised
    // stream, and a single deflate() call can then finish.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the upper limit to the bytes really written; the total has to be read
    // before deflateEnd().
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return fail("Deflate-Komprimierung ist fehlgeschlagen");
    return out;
}

std::uint32_t crc32_of(std::string_view data) {
    // crc32_z takes a size_t length, where crc32 takes only an unsigned int. Empty data gives 0,
    // and the text 123456789 gives 0xcbf43926.
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size());
    return static_cast<std::uint32_t>(crc);
}

}  // namespace kavelo::zip
