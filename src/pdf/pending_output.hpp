// An output file that appears at its path only when it is complete: the
// bytes go to a temporary file in the target's folder, which is renamed onto
// the target at the end. A failed or abandoned write removes the temporary
// file and leaves whatever was at the target untouched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo {

class PendingOutput {
public:
    // Creates ".{name}-{uuid}.tmp" beside the target. The error is the
    // system's text.
    static Result<PendingOutput> create(const std::filesystem::path& target);

    PendingOutput(PendingOutput&& other) noexcept;
    PendingOutput& operator=(PendingOutput&&) = delete;
    ~PendingOutput();

    // Appends bytes; the error is the system's text. After an error the
    // output can only be abandoned.
    Status write(std::string_view bytes);
    std::uint64_t size() const { return size_; }

    // Flushes the file to disk and renames it onto the target.
    Status commit();

    const std::filesystem::path& temporary_path() const { return temporary_; }

private:
    PendingOutput(std::filesystem::path target, std::filesystem::path temporary, std::FILE* file);
    void abandon();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace kavelo
