// Shared pieces of the fuzz targets: a scratch folder on a memory file
// system where there is one, and an independent page count read by qpdf.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include <qpdf/QPDF.hh>

namespace kavelo::fuzz {

// A folder of this process for the target's files; /dev/shm keeps the
// flushes of the replacing writes cheap.
inline const std::filesystem::path& scratch_folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto folder = base / ("kavelo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return folder;
    }();
    return folder;
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

// The number of pages qpdf finds in the file when it can walk the page tree
// without a single warning or error; none when the count is not clear.
inline std::optional<std::size_t> clear_page_count(const std::filesystem::path& path) {
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile(path.c_str());
        const std::size_t count = document.getAllPages().size();
        if (document.anyWarnings()) return std::nullopt;
        return count;
    } catch (...) {
        return std::nullopt;
    }
}

// The number of pages of a file the program wrote; every written file must
// be readable, so a failure here is a finding.
inline std::size_t written_page_count(const std::filesystem::path& path) {
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile(path.c_str());
        return document.getAllPages().size();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "written file is unreadable: %s\n", error.what());
        std::abort();
    }
}

// A written file's page tree root counts the pages it holds: readers show
// the Count.
inline void expect_counted_root(const char* what, const std::filesystem::path& path) {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processFile(path.c_str());
    const auto pages = document.getAllPages().size();
    auto count = document.getRoot().getKey("/Pages").getKey("/Count");
    if (count.isInteger() && count.getIntValue() == static_cast<long long>(pages)) return;
    std::fprintf(stderr, "%s: root Count %s for %zu pages\n", what, count.unparse().c_str(), pages);
    std::abort();
}

// qpdf's placeholder keys for values without keys (/QPDFFake1) are never
// written: found in the written bytes, they came from a damaged input.
inline void expect_no_placeholder_keys(const char* what, std::string_view input, std::string_view written) {
    if (input.find("QPDFFake") != std::string_view::npos) return;
    if (written.find("QPDFFake") == std::string_view::npos) return;
    std::fprintf(stderr, "%s: a placeholder key of qpdf was written\n", what);
    std::abort();
}

inline std::string read_file(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) std::abort();
    std::string bytes;
    char chunk[65536];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
    std::fclose(file);
    return bytes;
}

inline void expect_pages(const char* what, std::size_t found, std::size_t expected) {
    if (found == expected) return;
    std::fprintf(stderr, "%s: success with %zu pages, expected %zu\n", what, found, expected);
    std::abort();
}

}  // namespace kavelo::fuzz
