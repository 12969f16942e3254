// An advisory lock on a lock file (flock here, LockFileEx on Windows), held
// while the object lives. Every process of the program that uses the same
// lock file waits for the others.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "lib/result.hpp"

namespace kavelo::platform {

class FileLock {
public:
    // Why taking the lock failed.
    enum class Failure {
        Busy,    // another holder kept it longer than the wait allowed
        System,  // the lock file could not be created or locked
    };
    struct Error {
        Failure failure;
        std::string text;  // the system's text for a System failure
    };

    // Creates the lock file if need be (never following a link, never
    // blocking on something that is not a regular file) and waits for the
    // exclusive lock, at most for `wait`.
    static std::variant<FileLock, Error> acquire(const std::filesystem::path& file, std::chrono::milliseconds wait);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace kavelo::platform
