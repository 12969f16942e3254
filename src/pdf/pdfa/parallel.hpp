// The Ghostscript part of the PDF/A-1b conversion: one run over the whole
// file, or, for a file with many pages on a computer with several cores, runs
// over page ranges side by side whose results are joined into one file.
// C++17 (its source includes qpdf; see src/CMakeLists.txt).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf/pdfa/page_range.hpp"
#include "platform/process.hpp"

class QPDF;

namespace kavelo::pdf {

// How the conversion may use the computer.
struct ConversionPolicy {
    // At most this many Ghostscript processes at once; 1 converts in one run.
    unsigned workers = 1;
    // Files with more pages than this are converted in ranges.
    std::size_t parallel_above_pages = 40;
    // How many ranges per process the pages may be cut into, so that a
    // process that finishes early takes the next range.
    std::size_t ranges_per_worker = 2;
    // No range holds less work (pdf::page_weight) than this, some 24 pages
    // of plain text: every Ghostscript process first spends about a tenth of
    // a second starting up (more when others run beside it), as long as
    // some 10 such pages take.
    std::uint64_t least_weight_per_range = 32 * 8192;
    // More ranges than processes only when each still holds this much: below
    // it, the further start-ups cost more than the balance they bring.
    std::uint64_t least_weight_per_queued_range = 64 * 8192;
};

// How many ranges the work of a file is cut into, the same number for every
// process: up to ranges_per_worker each as long as every range keeps
// least_weight_per_queued_range, otherwise one per process as long as each
// keeps least_weight_per_range (fewer processes for little work).
std::size_t planned_range_count(std::uint64_t total_weight, const ConversionPolicy& policy);

// The platform's cores (platform::usable_core_count) with the defaults
// above; test builds may set the number of processes through
// KAVELO_TEST_PDFA_WORKERS.
ConversionPolicy platform_conversion_policy();

// One Ghostscript conversion: the program, its arguments for an input and
// an output file, and the time that all of its runs together may take.
struct GhostscriptJob {
    std::filesystem::path program;
    std::function<std::vector<std::string>(const std::filesystem::path& input, const std::filesystem::path& output)>
        arguments;
    std::chrono::milliseconds time_limit{0};
    // Added to every run's environment (the folder for Ghostscript's own
    // temporary files).
    std::vector<std::pair<std::string, std::string>> environment;
    // Why a run that ended with exit code 0 still failed (what it printed
    // says that content was left out), as a German sentence; none when it
    // did not. Applied to every run, the whole file's or a range's.
    std::function<std::optional<std::string>(const platform::ProcessOutput&)> judge;
};

// How the runs ended. At most one of start_error and failure is set; when
// neither is, output is the deciding run: the first that failed or ran out
// of time (the others were ended then), or a successful one.
struct ConversionRun {
    // Ghostscript could not be started: the OS error text.
    std::optional<std::string> start_error;
    // Splitting, a missing result or joining failed: a whole German sentence.
    std::optional<std::string> failure;
    platform::ProcessOutput output;
    // How many Ghostscript runs the conversion was cut into (1: not split).
    std::size_t ranges = 1;
};

// How a prepared file is converted: in one run (no ranges), or in the page
// ranges of its document (at least two) and its document's frame
// (pdf/pdfa/document_frame.hpp), written once into the work folder; no
// frame (frame_pages 0) for a document without data of its own, whose first
// range serves as the frame.
struct RangePlan {
    std::vector<PageRange> ranges;
    std::filesystem::path frame;
    std::size_t frame_pages = 0;
};

// Plans the conversion of the prepared document (opened once, as the
// preparation left it): in ranges when it has more pages than
// policy.parallel_above_pages and work enough for two processes or more;
// then writes its frame into work_folder, which changes the document's
// pages (it must not be used afterwards). One run when it is better
// converted so, or when its pages or its frame cannot be read or written
// (the one run then reports what Ghostscript makes of it).
RangePlan plan_range_conversion(QPDF& prepared, const std::filesystem::path& work_folder,
                                const ConversionPolicy& policy);

// Converts input (the prepared file) into output as the plan says. The
// ranges and their results lie in work_folder and are removed from it
// before the answer (the frame stays for another call with the same plan).
// The first range that fails, cannot start or runs out of time ends the
// others; the frame's run counts like a range.
ConversionRun run_ghostscript_conversion(const GhostscriptJob& job, const std::filesystem::path& input,
                                         const RangePlan& plan, const std::filesystem::path& output,
                                         const std::filesystem::path& work_folder, const ConversionPolicy& policy);

}  // namespace kavelo::pdf
