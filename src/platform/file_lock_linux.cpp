/*
 * Takes an exclusive flock by trying again every 5 milliseconds until a deadline, since flock
 * itself has no time limit. The lock hangs on the open descriptor, which FileLock owns, so it
 * lasts until that is closed.
 */
#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/file_types.hpp"
#include "platform/os_error.hpp"

namespace kavelo::platform {

std::variant<FileLock, FileLock::Error> FileLock::acquire(const std::filesystem::path& file,
                                                          std::chrono::milliseconds wait) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return Error{Failure::System, last_os_error_text()};
    // Owns the descriptor from here on, so each error return below closes it.
    FileLock lock(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Error{Failure::System, last_os_error_text()};
    if (!S_ISREG(info.st_mode)) return Error{Failure::System, not_a_regular_file_text(info.st_mode)};

    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Error{Failure::System, last_os_error_text()};
        // Checked only after a failed try, so a wait of 0 still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) return Error{Failure::Busy, {}};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lock;
}

// The source is left with -1, so its destructor does not release the lock that has moved on.
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace kavelo::platform
