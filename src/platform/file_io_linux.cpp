#include "platform/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "lib/uuid.hpp"
#include "platform/os_error.hpp"

namespace fs = std::filesystem;

namespace kavelo::platform {

namespace {

// Writes all bytes or fails with the OS error text.
Status write_all(int fd, std::string_view bytes) {
    std::size_t limit = bytes.size();
#ifdef KAVELO_TEST_HOOKS
    // Simulates a disk that fills up half-way through the write.
    const char* fault = std::getenv("KAVELO_TEST_FAULT");
    const bool interrupted = fault != nullptr && std::string_view(fault) == "interrupted-write";
    if (interrupted) limit = bytes.size() / 2;
#endif
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        done += static_cast<std::size_t>(n);
    }
#ifdef KAVELO_TEST_HOOKS
    if (interrupted) return fail(os_error_text(ENOSPC));
#endif
    return {};
}

}  // namespace

Result<std::string> read_whole_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(last_os_error_text());
    std::string content;
    char buffer[65536];
    while (true) {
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

fs::path temporary_sibling(const fs::path& target) {
    return target.parent_path() / ("." + target.filename().string() + "." + new_uuid_v4() + ".tmp");
}

Status write_file_replacing(const fs::path& target, std::string_view bytes) {
    // Keep the refusal of a direct write: a file that exists but may not be
    // written stays as it is.
    mode_t mode = 0;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) return fail(last_os_error_text());
        ::close(probe);
        mode = existing.st_mode & 07777;
    }

    const fs::path temporary = temporary_sibling(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(last_os_error_text());
    if (exists) ::fchmod(fd, mode);

    Status written = write_all(fd, bytes);
    if (written && ::fsync(fd) != 0) written = fail(last_os_error_text());
    if (::close(fd) != 0 && written) written = fail(last_os_error_text());
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) written = fail(last_os_error_text());
    if (!written) ::unlink(temporary.c_str());
    return written;
}

}  // namespace kavelo::platform
