// A file that appears at its path only when it is complete: the bytes go to
// a temporary file ".{name}-{uuid}.tmp" in the target's folder, which is
// flushed to disk and renamed onto the target at the end (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING on Windows, rename(2) here). A failed or
// abandoned write removes the temporary file and leaves whatever was at the
// target untouched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::platform {

class ReplacingWrite {
public:
    // Starts the write. A target that exists but may not be written is
    // refused, as a direct write would be; an existing target's permissions
    // carry over to the new file. The error is the system's text.
    static Result<ReplacingWrite> begin(const std::filesystem::path& target);

    ReplacingWrite(ReplacingWrite&& other) noexcept;
    ReplacingWrite& operator=(ReplacingWrite&&) = delete;
    ~ReplacingWrite();

    // Appends bytes; the error is the system's text. After an error the
    // write can only be abandoned.
    Status write(std::string_view bytes);
    std::uint64_t size() const { return size_; }

    // Flushes the file to disk and renames it onto the target.
    Status commit();

    const std::filesystem::path& temporary_path() const { return temporary_; }

private:
    ReplacingWrite(std::filesystem::path target, std::filesystem::path temporary, std::FILE* file);
    void abandon();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace kavelo::platform
