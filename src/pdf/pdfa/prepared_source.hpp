// The source of a PDF/A-1b conversion, read once from its file: what the
// conversion takes from it before Ghostscript runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "lib/result.hpp"
#include "pdf/pdfa/page_look.hpp"
#include "pdf/pdfa/parallel.hpp"

namespace kavelo::pdf {

struct PreparedSource {
    long long pages = 0;
    std::chrono::seconds time_limit{0};
    RangePlan plan;
};

// Opens the source once and takes from that one document, in this order,
// the time limit for Ghostscript (pdfa_time_limit of the work it gives
// Ghostscript, weighed before the preparation, which only lightens it), the
// prepared copy (written to prepared, with the look check that look_check
// makes for that time limit), its page count and the plan of the ranges
// (whose frame is written into work_folder). The file is closed again
// before the answer. The errors are German sentences.
Result<PreparedSource> prepare_source(const std::filesystem::path& source, const std::filesystem::path& prepared,
                                      const std::filesystem::path& work_folder, const ConversionPolicy& policy,
                                      const std::function<LookCheck(std::chrono::seconds)>& look_check);

}  // namespace kavelo::pdf
