#include "pdf/pdf_source.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include <qpdf/InputSource.hh>

#include "platform/file_io.hpp"
#include "platform/folders.hpp"

namespace kavelo::pdf {

Result<std::unique_ptr<QPDF>> open_document(const std::string& bytes, const std::string& description) {
    try {
        auto document = std::make_unique<QPDF>();
        document->setSuppressWarnings(true);
        document->setAttemptRecovery(true);
        document->processMemoryFile(description.c_str(), bytes.data(), bytes.size(), "");
        return document;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

namespace {

// qpdf's input from a file read through a window of its bytes: qpdf moves
// back and forth in small steps (to an object, a few bytes, back), which
// through a stdio stream costs a system call or two each; here a step
// within the window costs none.
class WindowedFileSource : public InputSource {
public:
    WindowedFileSource(platform::ReadOnlyFile file, std::string name)
        : file_(std::move(file)), name_(std::move(name)) {}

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

    void seek(qpdf_offset_t offset, int whence) override {
        qpdf_offset_t target = offset;
        if (whence == SEEK_CUR) target += position_;
        if (whence == SEEK_END) target += static_cast<qpdf_offset_t>(file_.size());
        if (target < 0) throw std::runtime_error(name_ + ": seek before the start of the file");
        position_ = target;
    }

    void rewind() override { position_ = 0; }

    size_t read(char* buffer, size_t length) override {
        last_offset = position_;
        const auto size = static_cast<qpdf_offset_t>(file_.size());
        if (position_ >= size || length == 0) {
            if (length > 0) last_offset = size;
            return 0;
        }
        length = static_cast<size_t>(std::min<qpdf_offset_t>(static_cast<qpdf_offset_t>(length), size - position_));
        if (length >= window_size) {
            // Large reads (stream data) go straight to the caller.
            auto read = file_.read_at(static_cast<std::uint64_t>(position_), buffer, length);
            if (!read) throw std::runtime_error(name_ + ": " + read.error().message);
            position_ += static_cast<qpdf_offset_t>(*read);
            return *read;
        }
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

    void unreadCh(char) override {
        if (position_ > 0) --position_;
    }

private:
    static constexpr size_t window_size = 256 * 1024;

    void load_window(qpdf_offset_t start) {
        window_.resize(window_size);
        auto read = file_.read_at(static_cast<std::uint64_t>(start), window_.data(), window_size);
        if (!read) throw std::runtime_error(name_ + ": " + read.error().message);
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

Result<std::unique_ptr<QPDF>> open_document_file(const std::filesystem::path& path) {
    auto file = platform::ReadOnlyFile::open(path);
    if (!file) return file.error();
    try {
        auto document = std::make_unique<QPDF>();
        document->setSuppressWarnings(true);
        document->setAttemptRecovery(true);
        document->processInputSource(
            std::make_shared<WindowedFileSource>(std::move(file).value(), platform::path_text(path)), "");
        return document;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

int highest_object_number(QPDF& document) {
    int highest = 0;
    for (const auto& [objgen, entry] : document.getXRefTable()) {
        if (objgen.getObj() > highest) highest = objgen.getObj();
    }
    return highest;
}

std::optional<std::string> object_number_problem(int highest) {
    if (highest <= largest_object_number) return std::nullopt;
    return "die Objektnummer " + std::to_string(highest) + " ist größer als die größte zulässige (" +
           std::to_string(largest_object_number) + ")";
}

bool has_type(QPDFObjectHandle object, const char* type) {
    if (object.isStream()) object = object.getDict();
    return object.isDictionary() && object.getKey("/Type").isNameAndEquals(type);
}

}  // namespace kavelo::pdf
