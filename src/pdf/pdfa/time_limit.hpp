// How long Ghostscript may take to convert one file to PDF/A-1b: a short base
// that grows with the work, so that a damaged small file cannot keep it busy
// for long while a large scan still gets the time it needs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kavelo {

// One minute, plus two seconds for every page and two seconds for every
// whole MiB of the file. A 500-page scan of 372 MB took Ghostscript 240 to
// 303 s on a busy machine and is allowed about 30 minutes; a one-page file
// of a few kilobytes 62 seconds.
std::chrono::seconds pdfa_time_limit(std::uint64_t pages, std::uint64_t bytes);

// The limit for the file at path; a file whose pages cannot be counted
// counts as one page.
std::chrono::seconds pdfa_time_limit(const std::filesystem::path& file);

// The limit in words: "62 Sekunden" up to two minutes, else whole minutes
// rounded up ("30 Minuten").
std::string time_limit_text(std::chrono::seconds limit);

}  // namespace kavelo
