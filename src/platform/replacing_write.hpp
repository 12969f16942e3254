// A file that appears at its path only when it is complete: the bytes go to
// a temporary file ".{uuid}.tmp" in the target's folder (a short name, so
// that every target name the file system allows can be written), which is
// flushed to disk and renamed onto the target at the end (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING on Windows, rename(2) here). A failed or
// abandoned write removes the temporary file and leaves whatever was at the
// target untouched. A target that is a symbolic link is written through:
// the file it points to is replaced and the link stays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::platform {

// When the target is checked: a target that exists but is not a regular
// file (a folder, a FIFO, a device) or may not be written is refused, as a
// direct write would be, and never opened in a way that could block.
enum class TargetCheck {
    AtBegin,   // when the write starts, and again at the commit
    AtCommit,  // only at the commit, for writers that must read their inputs first
};

class ReplacingWrite {
public:
    // Starts the write; an existing target's permissions carry over to the
    // new file. The error is the system's text.
    static Result<ReplacingWrite> begin(const std::filesystem::path& target,
                                        TargetCheck check = TargetCheck::AtBegin);

    ReplacingWrite(ReplacingWrite&& other) noexcept;
    ReplacingWrite& operator=(ReplacingWrite&&) = delete;
    ~ReplacingWrite();

    // Appends bytes; the error is the system's text. After an error the
    // write can only be abandoned.
    Status write(std::string_view bytes);
    std::uint64_t size() const { return size_; }

    // Writes out the bytes and closes the temporary file, which stays
    // at temporary_path() for work on it in place (a conversion that
    // replaces it); commit() then moves whatever lies there onto the
    // target, and an abandoned write removes it. Nothing more can be
    // written.
    Status finish_writing();

    // Flushes the file to disk and renames it onto the target.
    Status commit();

    // Checks the target as commit() will (it exists as a regular file that
    // may be written, or not at all); the error is the system's text.
    Status check_target() const;

    const std::filesystem::path& temporary_path() const { return temporary_; }

private:
    ReplacingWrite(std::filesystem::path target, std::filesystem::path temporary, std::FILE* file);
    void abandon();
    Status commit_finished();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    // The temporary file is complete and closed (finish_writing), and still
    // ours to move or remove.
    bool finished_ = false;
    std::uint64_t size_ = 0;
};

}  // namespace kavelo::platform
