/*
 * Reads and writes whole files through bare descriptors, and reads parts of a file through
 * ReadOnlyFile. Both ways of reading start in open_regular_file, which hands over an open
 * descriptor that the receiver has to close: read_whole_file does so on each way out, ReadOnlyFile
 * in its destructor. Reads and writes may transfer less than asked or be interrupted by a signal,
 * so they run in loops that count what is done and retry on EINTR.
 */
#include "platform/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/file_types.hpp"
#include "platform/os_error.hpp"
#include "platform/replacing_write.hpp"

namespace fs = std::filesystem;

namespace kavelo::platform {

namespace {

// Has no destructor: dropping it without closing the descriptor would leak it.
struct OpenedFile {
    int descriptor;
    std::uint64_t size;
};

// The descriptor and size of the regular file at path, opened for reading in
// blocking mode. Opened without blocking first, so that a FIFO at the path
// cannot hold the program.
Result<OpenedFile> open_regular_file(const fs::path& path) {
    if (has_nul(path)) return fail(os_error_text(ENOENT));
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(last_os_error_text());
    struct stat info {};
    const bool examined = ::fstat(fd, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        // The text is made before close, which may overwrite errno.
        const std::string error = examined ? not_a_regular_file_text(info.st_mode) : last_os_error_text();
        ::close(fd);
        return fail(error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A snapshot: the size does not follow a file that grows or shrinks later.
    return OpenedFile{fd, static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace

Result<ReadOnlyFile> ReadOnlyFile::open(const fs::path& path) {
    auto opened = open_regular_file(path);
    if (!opened) return opened.error();
    return ReadOnlyFile(opened->descriptor, opened->size);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : descriptor_(other.descriptor_), size_(other.size_) {
    // -1 marks an object that owns nothing; without it both destructors would close the same
    // number, which may by then belong to another file.
    other.descriptor_ = -1;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far has no other owner and is closed before it is overwritten.
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.descriptor_;
        size_ = other.size_;
        other.descriptor_ = -1;
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

Result<std::size_t> ReadOnlyFile::read_at(std::uint64_t offset, char* buffer, std::size_t length) const {
    std::size_t done = 0;
    while (done < length) {
        // pread takes its own position and leaves the descriptor's alone, so calls do not depend
        // on each other. If 100 bytes are asked at offset 50 and 60 arrive, the next round asks
        // for 40 at 110.
        const ssize_t n = ::pread(descriptor_, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<std::string> read_whole_file(const fs::path& path) {
    auto opened = open_regular_file(path);
    if (!opened) return opened.error();
    const int fd = opened->descriptor;
    std::string content;
    char buffer[65536];
    while (true) {
        // Reads until a read yields 0 instead of trusting the size from fstat, which may be 0 for
        // files the kernel generates, as under /proc.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string error = last_os_error_text();
            ::close(fd);
            return fail(error);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

Status write_whole_file(const fs::path& path, std::string_view bytes) {
    if (has_nul(path)) return fail(os_error_text(EINVAL));
    // O_TRUNC drops the old content at once, so after a later error the file holds only what was
    // written until then.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(last_os_error_text());
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail(os_error_text(code));
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) return fail(last_os_error_text());
    return {};
}

Status write_file_replacing(const fs::path& target, std::string_view bytes) {
    auto output = ReplacingWrite::begin(target);
    if (!output) return output.error();
    // A failed write returns here, so commit is reached only with all bytes written.
    if (auto written = output->write(bytes); !written) return written;
    return output->commit();
}

}  // namespace kavelo::platform
