/*
 * Opens PDFs with qpdf, from bytes in memory or straight from the file, and turns failures into
 * causes in German. Both ways in first refuse empty input and look for the header, then hand an
 * input source to one shared function that runs qpdf's parser and sorts what it throws. The file
 * route reads through a window that is refilled as qpdf moves about, and that source goes on
 * serving reads after opening. Other helpers word errors met later and answer questions about
 * object numbers and types.
 */
#include "pdf/pdf_source.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDFExc.hh>

#include "lib/error_detail.hpp"
#include "pdf/pdf_errors.hpp"
#include "platform/file_io.hpp"
#include "platform/folders.hpp"
#include "platform/os_error.hpp"

namespace kavelo::pdf {

namespace {

constexpr const char* damaged = "die Datei ist beschädigt oder unvollständig (etwa abgeschnitten)";

// qpdf's words without the file's description in front.
std::string library_words(const std::exception& error, const std::string& description) {
    // QPDFExc keeps its message apart from the file name and position, so nothing has to be cut
    // off here.
    if (const auto* exception = dynamic_cast<const QPDFExc*>(&error)) return exception->getMessageDetail();
    std::string words = error.what();
    if (!description.empty() && words.compare(0, description.size(), description) == 0) {
        // Two forms are cut: with the description "a.pdf", both "a.pdf: bad token" and "a.pdf
        // (offset 17): bad token" end as "bad token". The check on the first character keeps a ":
        // " further inside other wording from taking text with it.
        words.erase(0, description.size());
        const auto colon = words.find(": ");
        if (colon != std::string::npos && (colon == 0 || words.front() == ' ')) words.erase(0, colon + 2);
    }
    return words;
}

// Whether the file starts like a PDF: "%PDF-" within its first 1024 bytes,
// where readers look for it.
bool has_pdf_header(const std::string& bytes) {
    return bytes.substr(0, 1024).find("%PDF-") != std::string::npos;
}

bool file_has_pdf_header(const platform::ReadOnlyFile& file) {
    std::string start(1024, '\0');
    auto read = file.read_at(0, start.data(), start.size());
    if (!read) return true;  // cannot tell: qpdf's words say more
    // A file shorter than 1024 bytes must not be searched beyond what was read.
    start.resize(*read);
    return has_pdf_header(start);
}

// qpdf's input from a file read through a window of its bytes: qpdf moves
// back and forth in small steps (to an object, a few bytes, back), which
// through a stdio stream costs a system call or two each; here a step
// within the window costs none.
class WindowedFileSource : public InputSource {
public:
    WindowedFileSource(platform::ReadOnlyFile file, std::string name)
        : file_(std::move(file)), name_(std::move(name)) {}

    // Returns the position of the first line-end character and leaves the source behind the whole
    // run of them: in "ab\r\ncd", read from 0, it returns 2 and stops at 4. Without a line end it
    // returns the end of the file.
    qpdf_offset_t findAndSkipNextEOL() override {
        while (true) {
            char ch;
            if (read(&ch, 1) == 0) return tell();
            if (ch != '\r' && ch != '\n') continue;
            const qpdf_offset_t found = tell() - 1;
            while (read(&ch, 1) == 1) {
                if (ch != '\r' && ch != '\n') {
                    unreadCh(ch);
                    break;
                }
            }
            return found;
        }
    }

    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return position_; }

    // A target beyond the end is accepted, and the next read there returns 0. A negative one
    // throws before the position changes.
    void seek(qpdf_offset_t offset, int whence) override {
        qpdf_offset_t target = offset;
        if (whence == SEEK_CUR) target += position_;
        if (whence == SEEK_END) target += static_cast<qpdf_offset_t>(file_.size());
        if (target < 0) throw std::runtime_error(name_ + ": seek before the start of the file");
        position_ = target;
    }

    void rewind() override { position_ = 0; }

    size_t read(char* buffer, size_t length) override {
        // InputSource reports last_offset as the place of the latest read, so it must be set
        // before the position moves on.
        last_offset = position_;
        const auto size = static_cast<qpdf_offset_t>(file_.size());
        if (position_ >= size || length == 0) {
            if (length > 0) last_offset = size;
            return 0;
        }
        length = static_cast<size_t>(std::min<qpdf_offset_t>(static_cast<qpdf_offset_t>(length), size - position_));
        // This path leaves the window and its start alone, so they still match for the next small
        // read.
        if (length >= window_size) {
            // Large reads (stream data) go straight to the caller.
            auto read = file_.read_at(static_cast<std::uint64_t>(position_), buffer, length);
            if (!read) throw std::runtime_error(name_ + ": " + read.error().message);
            position_ += static_cast<qpdf_offset_t>(*read);
            return *read;
        }
        // A request that is not wholly inside the window reloads it from the current position.
        // With a window over 1000 to 263143, reading 10 bytes at 263140 loads a new one starting
        // at 263140.
        if (position_ < window_start_ || position_ + static_cast<qpdf_offset_t>(length) >
                                             window_start_ + static_cast<qpdf_offset_t>(window_.size())) {
            load_window(position_);
        }
        const auto from = static_cast<size_t>(position_ - window_start_);
        const size_t count = std::min(length, window_.size() - from);
        std::memcpy(buffer, window_.data() + from, count);
        position_ += static_cast<qpdf_offset_t>(count);
        return count;
    }

    // The character can be ignored because the file's bytes do not change: stepping back one makes
    // the next read deliver it again.
    void unreadCh(char) override {
        if (position_ > 0) --position_;
    }

private:
    static constexpr size_t window_size = 256 * 1024;

    void load_window(qpdf_offset_t start) {
        window_.resize(window_size);
        auto read = file_.read_at(static_cast<std::uint64_t>(start), window_.data(), window_size);
        if (!read) throw std::runtime_error(name_ + ": " + read.error().message);
        // The window's size has to be the number of bytes really read, since read() takes it as
        // the limit of valid data; near the end of the file it is shorter.
        window_.resize(*read);
        window_start_ = start;
    }

    platform::ReadOnlyFile file_;
    std::string name_;
    qpdf_offset_t position_ = 0;
    std::vector<char> window_;
    qpdf_offset_t window_start_ = 0;
};

}  // namespace

namespace {

// Opens a document from its bytes; a failure gives the cause in German: an
// open password, not a PDF (no header), or damage with the library's words.
Result<std::unique_ptr<QPDF>> open_source(std::shared_ptr<InputSource> source, const std::string& description,
                                          bool pdf_header) {
    try {
        auto document = std::make_unique<QPDF>();
        document->setSuppressWarnings(true);
        document->setAttemptRecovery(true);
        document->processInputSource(std::move(source), "");
        return document;
    } catch (const QPDFExc& error) {
        // The password case comes before the header check, so a protected file is reported as such
        // even when no header was found. This handler must also stand before the one for
        // std::exception, from which QPDFExc derives.
        if (error.getErrorCode() == qpdf_e_password) return fail("die Datei ist mit einem Kennwort zum Öffnen geschützt");
        if (!pdf_header) return fail("die Datei ist keine PDF-Datei");
        return fail(with_technical_detail(damaged, error.getMessageDetail()));
    } catch (const std::exception& error) {
        if (!pdf_header) return fail("die Datei ist keine PDF-Datei");
        return fail(with_technical_detail(damaged, library_words(error, description)));
    }
}

}  // namespace

Result<std::unique_ptr<QPDF>> open_document(const std::string& bytes, const std::string& description) {
    if (bytes.empty()) return fail("die Datei ist leer");
    // Not a copy: the document reads the bytes for as long as it lives.
    auto* view = new Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size());
    // The source owns the Buffer object and deletes it, but a Buffer built over existing memory
    // does not free that memory, so the caller's bytes stay the caller's.
    return open_source(std::make_shared<BufferInputSource>(description, view, true), description,
                       has_pdf_header(bytes));
}

Result<std::unique_ptr<QPDF>> open_document_file(const std::filesystem::path& path) {
    auto opened = platform::ReadOnlyFile::open(path);
    if (!opened) return fail(file_read_cause(opened.error().message));
    if (opened->size() == 0) return fail("die Datei ist leer");
    const std::string description = platform::path_text(path);
    // Has to be read before the file is moved into the source below.
    const bool pdf_header = file_has_pdf_header(*opened);
    return open_source(std::make_shared<WindowedFileSource>(std::move(opened).value(), description), description,
                       pdf_header);
}

std::string damage_cause(const std::exception& error, const std::string& description) {
    return with_technical_detail("die Datei ist beschädigt", library_words(error, description));
}

std::string file_read_cause(const std::string& system_text) {
    // The error arrives only as text, so the code is recovered from it; text with any other code
    // is passed on unchanged.
    const auto code = platform::os_error_code(system_text);
    if (code == ENOENT) return with_technical_detail("die Datei ist nicht mehr vorhanden", system_text);
    if (code == EACCES || code == EPERM) {
        return with_technical_detail("es fehlt die Berechtigung, die Datei zu lesen", system_text);
    }
    return system_text;
}

// Gives 0 when the table has no entries.
int highest_object_number(QPDF& document) {
    int highest = 0;
    for (const auto& [objgen, entry] : document.getXRefTable()) {
        if (objgen.getObj() > highest) highest = objgen.getObj();
    }
    return highest;
}

std::optional<std::string> object_number_problem(int highest) {
    // The limit itself is still allowed: 8388607 gives none, 8388608 gives the text.
    if (highest <= largest_object_number) return std::nullopt;
    return "die Objektnummer " + std::to_string(highest) + " ist größer als die größte zulässige (" +
           std::to_string(largest_object_number) + ")";
}

bool has_type(QPDFObjectHandle object, const char* type) {
    // Only the local handle is switched to the stream's dictionary; the caller's still refers to
    // the stream. A missing Type reads as null and so compares unequal.
    if (object.isStream()) object = object.getDict();
    return object.isDictionary() && object.getKey("/Type").isNameAndEquals(type);
}

}  // namespace kavelo::pdf
