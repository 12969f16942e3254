// Reading and writing whole files with the platform's error texts.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::platform {

// The whole content of a regular file; anything else (a folder, a FIFO) is
// refused without blocking. The error is the OS error text.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// A regular file opened for reading in binary mode, positioned at its start,
// for a reader that takes a stdio stream and reads only the parts it needs;
// anything else is refused without blocking, as by read_whole_file. The
// caller closes it. The error is the OS error text.
Result<std::FILE*> open_file_for_reading(const std::filesystem::path& path);

// Creates the file or replaces its whole content with the bytes, in place;
// the error is the OS error text. For files the program owns alone (work
// files, write tests); what a user relies on goes through
// write_file_replacing.
Status write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// Writes the bytes through a ReplacingWrite, so that the target holds either
// its old or its new content, never a part. The error is the OS error text.
Status write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace kavelo::platform
