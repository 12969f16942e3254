/*
 * Converts a PDF to PDF/A-1b with Ghostscript, split into page ranges on several threads where
 * that pays and in one process otherwise. The calling thread plans the ranges, writes each to a
 * file in the work folder and queues its index; workers convert these files, and the parts are
 * joined once the workers have ended. The threads share the queue, with its give-up flag, and the
 * first recorded failure. An empty optional from the range path means "use one run", whereas a
 * failure reported by it is final.
 */
#include "pdf/pdfa_parallel.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <numeric>
#include <string_view>
#include <thread>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa_join.hpp"
#include "pdf/pdfa_ranges.hpp"
#include "platform/cores.hpp"
#include "platform/file_io.hpp"
#include "platform/folders.hpp"

namespace fs = std::filesystem;

namespace kavelo::pdf {

namespace {

using Clock = std::chrono::steady_clock;

ConversionRun single_run(const GhostscriptJob& job, const fs::path& input, const fs::path& output) {
    ConversionRun result;
    auto run = platform::run_process({job.program.string(), job.arguments(input, output), job.environment, job.time_limit});
    if (run) {
        result.output = std::move(run).value();
    } else {
        result.start_error = run.error().message;
    }
    return result;
}

// The ranges ready for conversion, in the order in which they were written;
// workers wait here until a range is ready, all are handed out or the
// conversion is given up.
class RangeQueue {
public:
    void push(std::size_t range) {
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(range);
        }
        changed_.notify_one();
    }
    void close() {
        {
            // Set under the mutex although the notify is outside: a worker between testing the
            // condition and falling asleep could otherwise miss the wake-up and wait for good.
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    void give_up() {
        {
            std::lock_guard lock(mutex_);
            // The lock is needed even for an atomic, because of the same missed wake-up; the flag
            // is atomic because it is also read without the lock.
            given_up_.store(true, std::memory_order_release);
        }
        changed_.notify_all();
    }
    // The address goes to run_process as its cancel flag, so the queue must outlive the workers.
    const std::atomic<bool>& given_up() const { return given_up_; }
    std::optional<std::size_t> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || closed_ || given_up_.load(); });
        // Giving up wins over ranges still queued, which are then not handed out; closing does
        // not, so after close() the rest is drained before workers get nullopt.
        if (given_up_.load() || ready_.empty()) return std::nullopt;
        const std::size_t range = ready_.front();
        ready_.pop_front();
        return range;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::size_t> ready_;
    bool closed_ = false;
    std::atomic<bool> given_up_{false};
};

// The first way in which the conversion failed; later ones (mostly the
// ranges ended because of it) do not count.
class FirstFailure {
public:
    bool set(ConversionRun failure) {
        std::lock_guard lock(mutex_);
        if (failure_) return false;
        failure_ = std::move(failure);
        return true;
    }
    std::optional<ConversionRun> take() {
        std::lock_guard lock(mutex_);
        return std::move(failure_);
    }

private:
    std::mutex mutex_;
    std::optional<ConversionRun> failure_;
};

ConversionRun failure_sentence(std::string sentence) {
    ConversionRun run;
    run.failure = std::move(sentence);
    return run;
}

// Range 0 is seiten-1.pdf and its converted part seiten-1-pdfa.pdf. The names depend on the index
// alone, so two conversions must not use one work folder at the same time.
fs::path range_input(const fs::path& folder, std::size_t range) {
    return folder / ("seiten-" + std::to_string(range + 1) + ".pdf");
}

fs::path range_output(const fs::path& folder, std::size_t range) {
    return folder / ("seiten-" + std::to_string(range + 1) + "-pdfa.pdf");
}

// Shared by the workers through references, so what it refers to must live until they are joined.
// The deadline is one point in time for the whole conversion, not a limit for each range.
struct RangeWork {
    const GhostscriptJob& job;
    const fs::path& folder;
    Clock::time_point deadline;
    RangeQueue& queue;
    FirstFailure& failure;
};

void convert_next_ranges(RangeWork& work);

// Takes ranges from the queue until it is empty or given up; an exception
// (out of memory) fails the conversion instead of ending the program.
void convert_ranges(RangeWork& work) {
    try {
        convert_next_ranges(work);
    } catch (const std::exception& error) {
        work.failure.set(failure_sentence(std::string("PDF/A-1b-Konvertierung fehlgeschlagen: ") + error.what()));
        work.queue.give_up();
    }
}

void convert_next_ranges(RangeWork& work) {
    while (const auto range = work.queue.next()) {
        const fs::path input = range_input(work.folder, *range);
        const fs::path output = range_output(work.folder, *range);
        // With a limit of 60 s, a range taken 45 s after the start gets 15 s. Past the deadline
        // this is zero or negative, and the process gets 1 ms instead.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(work.deadline - Clock::now());
        ConversionRun failed;
        auto run = platform::run_process({work.job.program.string(), work.job.arguments(input, output), work.job.environment,
                                          std::max(left, std::chrono::milliseconds(1)), &work.queue.given_up()});
        std::error_code ignored;
        fs::remove(input, ignored);
        if (!run) {
            failed.start_error = run.error().message;
        } else if (run->cancelled) {
            return;
        } else if (!run->succeeded()) {
            failed.output = std::move(run).value();
        } else if (!fs::exists(output, ignored)) {
            failed.failure = "PDF/A-1b-Konvertierung hat keine Ausgabedatei erzeugt.";
        } else {
            continue;
        }
        // Recorded before giving up: the flag makes the other workers' processes end, and none of
        // those may become the first failure.
        work.failure.set(std::move(failed));
        work.queue.give_up();
        return;
    }
}

// Converts in ranges; none when the file is better converted in one run
// (few pages, or a file that qpdf cannot read, which the one run reports).
std::optional<ConversionRun> run_in_ranges(const GhostscriptJob& job, const fs::path& input, const fs::path& output,
                                           const fs::path& work_folder, const ConversionPolicy& policy) {
    // Taken before reading and planning, so that time spent on splitting counts against the limit
    // too.
    const auto started = Clock::now();
    auto bytes = platform::read_whole_file(input);
    if (!bytes) return std::nullopt;
    auto document = open_document(*bytes, platform::path_text(input));
    if (!document) return std::nullopt;

    std::vector<QPDFPageObjectHelper> pages;
    std::vector<std::uint64_t> weights;
    try {
        for (auto& page : (*document)->getAllPages()) pages.emplace_back(page);
        for (auto& page : pages) weights.push_back(page_weight(page));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (pages.size() <= policy.parallel_above_pages) return std::nullopt;
    const std::uint64_t total = std::accumulate(weights.begin(), weights.end(), std::uint64_t{0});
    const std::size_t range_count = planned_range_count(total, policy);
    if (range_count < 2) return std::nullopt;
    const std::vector<PageRange> ranges = plan_page_ranges(weights, range_count);

    RangeQueue queue;
    FirstFailure failure;
    RangeWork work{job, work_folder, started + job.time_limit, queue, failure};
    {
        std::vector<std::thread> workers;
        const std::size_t worker_count = std::min<std::size_t>(policy.workers, ranges.size());
        try {
            for (std::size_t i = 0; i < worker_count; ++i) workers.emplace_back([&work] { convert_ranges(work); });
        } catch (const std::exception&) {
            // Fewer threads than wanted: those that started do the work.
        }
        if (workers.empty()) return std::nullopt;
        // Every worker has ended when this block is left.
        struct JoinAll {
            // Declared after workers, so it is destroyed first; a std::thread destroyed while
            // joinable ends the program. The queue, failure and work lie outside the block and so
            // outlive the threads.
            std::vector<std::thread>& threads;
            ~JoinAll() {
                for (auto& thread : threads) thread.join();
            }
        } join_all{workers};
        // The ranges are written while the first ones are converted.
        for (const std::size_t range : heaviest_first(ranges)) {
            if (queue.given_up().load()) break;
            if (auto written = write_page_range(pages, ranges[range], range_input(work_folder, range)); !written) {
                failure.set(failure_sentence("PDF/A-1b-Konvertierung konnte die PDF nicht in Seitenbereiche teilen: " +
                                             written.error().message));
                queue.give_up();
                break;
            }
            queue.push(range);
        }
        // Without this, workers that have emptied the queue would wait on and the join would not
        // return.
        queue.close();
    }
    pages.clear();
    document->reset();

    ConversionRun result;
    result.ranges = ranges.size();
    if (auto failed = failure.take()) {
        failed->ranges = ranges.size();
        result = std::move(*failed);
    } else {
        std::vector<fs::path> parts;
        // Parts are listed by index, not in heaviest-first order, so the pages follow the order of
        // the ranges.
        for (std::size_t range = 0; range < ranges.size(); ++range) parts.push_back(range_output(work_folder, range));
        if (auto joined = join_pdfa_parts(parts, output); !joined) {
            result.failure = "PDF/A-1b-Konvertierung konnte die Seitenbereiche nicht zusammenfügen: " +
                             joined.error().message;
        } else {
            result.output.exit_code = 0;
        }
    }
    std::error_code ignored;
    for (std::size_t range = 0; range < ranges.size(); ++range) {
        // Runs after success and failure alike; a file already gone or never written does no harm,
        // as errors are ignored.
        fs::remove(range_input(work_folder, range), ignored);
        fs::remove(range_output(work_folder, range), ignored);
    }
    return result;
}

}  // namespace

// Takes the larger of two plans: one range per worker, or several shorter queued ones, each capped
// by how often its least weight fits into the total. With 4 workers, 3 ranges per worker, least
// weights 100 and 50 and a total of 500, the first gives min(4, 5) = 4 and the second min(12, 10)
// = 10, so the result is 10. A least weight of 0 counts as 1 to avoid dividing by zero.
std::size_t planned_range_count(std::uint64_t total_weight, const ConversionPolicy& policy) {
    const auto at_most = [&](std::uint64_t count, std::uint64_t least) {
        return std::min<std::uint64_t>(count, total_weight / std::max<std::uint64_t>(least, 1));
    };
    const std::uint64_t one_each = at_most(policy.workers, policy.least_weight_per_range);
    const std::uint64_t queued =
        at_most(std::uint64_t{policy.workers} * policy.ranges_per_worker, policy.least_weight_per_queued_range);
    return static_cast<std::size_t>(std::max(one_each, queued));
}

ConversionPolicy platform_conversion_policy() {
    ConversionPolicy policy;
    policy.workers = platform::usable_core_count();
#ifdef KAVELO_TEST_HOOKS
    if (const char* text = std::getenv("KAVELO_TEST_PDFA_WORKERS"); text != nullptr) {
        const long workers = std::strtol(text, nullptr, 10);
        if (workers > 0) policy.workers = static_cast<unsigned>(workers);
    }
#endif
    return policy;
}

ConversionRun run_ghostscript_conversion(const GhostscriptJob& job, const fs::path& input, const fs::path& output,
                                         const fs::path& work_folder, const ConversionPolicy& policy) {
    if (policy.workers > 1) {
        try {
            // A value, even one describing a failure, is final and not retried; an empty optional
            // falls through to the single run, which gets the full time limit again.
            if (auto run = run_in_ranges(job, input, output, work_folder, policy)) return std::move(*run);
        } catch (const std::exception& error) {
            return failure_sentence(std::string("PDF/A-1b-Konvertierung konnte die PDF nicht in Seitenbereiche teilen: ") +
                                    error.what());
        }
    }
    return single_run(job, input, output);
}

}  // namespace kavelo::pdf
