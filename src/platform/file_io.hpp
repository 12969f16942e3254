// Reading and writing whole files with the platform's error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::platform {

// The whole content of a regular file; anything else (a folder, a FIFO) is
// refused without blocking. The error is the OS error text.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// A regular file opened for reading at any position, for a reader that
// reads only the parts it needs; anything else is refused without blocking,
// as by read_whole_file. Closed when it goes.
class ReadOnlyFile {
public:
    // The error is the OS error text.
    static Result<ReadOnlyFile> open(const std::filesystem::path& path);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    // Reads up to length bytes at offset; fewer only at the end of the
    // file. The error is the OS error text.
    Result<std::size_t> read_at(std::uint64_t offset, char* buffer, std::size_t length) const;

private:
    ReadOnlyFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

// Creates the file or replaces its whole content with the bytes, in place;
// the error is the OS error text. For files the program owns alone (work
// files, write tests); what a user relies on goes through
// write_file_replacing.
Status write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// Writes the bytes through a ReplacingWrite, so that the target holds either
// its old or its new content, never a part. The error is the OS error text.
Status write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace kavelo::platform
