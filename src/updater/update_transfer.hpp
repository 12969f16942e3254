// The updater's transfers over HTTPS only: the manifest with a time-out and
// the package with progress, held in memory and never written to disk.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lib/result.hpp"

namespace kavelo::updater {

struct TransferSettings {
    // A certificate file trusted instead of the system's (test builds only).
    std::string extra_ca_file;
    // Set when the program ends; a running transfer stops.
    const std::atomic<bool>* cancel = nullptr;
};

Result<std::string> fetch_manifest(const std::string& url, std::chrono::milliseconds timeout,
                                   const TransferSettings& settings);

struct DownloadEvents {
    // Once, before the first chunk: the length the server announced, if any.
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    // For every chunk received.
    std::function<void(std::size_t chunk_length)> progress;
};

// The package's bytes; refused when the server sends more or fewer than
// expected_size (which the manifest announced).
Result<std::string> download_package(const std::string& url, std::uint64_t expected_size,
                                     const TransferSettings& settings, const DownloadEvents& events);

}  // namespace kavelo::updater
