#include "pdf/pdfa/parallel.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoProvider.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/document_frame.hpp"
#include "pdf/pdfa/join.hpp"
#include "pdf/pdfa/ranges.hpp"
#include "platform/cores.hpp"

namespace fs = std::filesystem;

namespace kavelo::pdf {

namespace {

using Clock = std::chrono::steady_clock;

ConversionRun single_run(const GhostscriptJob& job, const fs::path& input, const fs::path& output) {
    ConversionRun result;
    auto run = platform::run_process({job.program.string(), job.arguments(input, output), job.environment, job.time_limit});
    if (run) {
        result.output = std::move(run).value();
        if (job.judge && result.output.succeeded()) result.failure = job.judge(result.output);
    } else {
        result.start_error = run.error().message;
    }
    return result;
}

// The ranges in the order in which they are handed out; a worker takes the
// next one until all are handed out or the conversion is given up.
class RangeQueue {
public:
    explicit RangeQueue(std::vector<std::size_t> order) : order_(std::move(order)) {}
    void give_up() { given_up_.store(true, std::memory_order_release); }
    const std::atomic<bool>& given_up() const { return given_up_; }
    std::optional<std::size_t> next() {
        if (given_up_.load(std::memory_order_acquire)) return std::nullopt;
        const std::size_t position = next_.fetch_add(1);
        if (position >= order_.size()) return std::nullopt;
        return order_[position];
    }

private:
    const std::vector<std::size_t> order_;
    std::atomic<std::size_t> next_{0};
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

// The ranges whose conversion has ended well, in the order in which they
// ended, for the thread that joins them while others are still converted.
class FinishedRanges {
public:
    void worker_started() {
        std::lock_guard lock(mutex_);
        ++working_;
    }
    void worker_stopped() {
        {
            std::lock_guard lock(mutex_);
            --working_;
        }
        changed_.notify_one();
    }
    void finished(std::size_t range) {
        {
            std::lock_guard lock(mutex_);
            ranges_.push_back(range);
        }
        changed_.notify_one();
    }
    // The next range that ended well; none once every worker has stopped
    // and each such range was taken.
    std::optional<std::size_t> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ranges_.empty() || working_ == 0; });
        if (ranges_.empty()) return std::nullopt;
        const std::size_t range = ranges_.front();
        ranges_.pop_front();
        return range;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::size_t> ranges_;
    std::size_t working_ = 0;
};

ConversionRun failure_sentence(std::string sentence) {
    ConversionRun run;
    run.failure = std::move(sentence);
    return run;
}

ConversionRun join_failure(const std::string& reason) {
    return failure_sentence("PDF/A-1b-Konvertierung konnte die Seitenbereiche nicht zusammenfügen: " + reason);
}

fs::path range_input(const fs::path& folder, std::size_t range) {
    return folder / ("seiten-" + std::to_string(range + 1) + ".pdf");
}

fs::path range_output(const fs::path& folder, std::size_t range) {
    return folder / ("seiten-" + std::to_string(range + 1) + "-pdfa.pdf");
}

fs::path frame_output(const fs::path& folder) { return folder / "rahmen-pdfa.pdf"; }

// What the workers share: the prepared file (each worker reads it into a
// document of its own), the plan, the queue that hands out the ranges, the
// first failure and what has ended well (the ranges and the frame).
struct RangeWork {
    const GhostscriptJob& job;
    const fs::path& input;
    const RangePlan& plan;
    const fs::path& folder;
    Clock::time_point deadline;
    RangeQueue& queue;
    FirstFailure& failure;
    FinishedRanges& finished;
    // The frame's number among what has ended well.
    std::size_t frame_job() const { return plan.ranges.size(); }
};

// Runs Ghostscript on one file of the conversion until the deadline or
// until the conversion is given up. None when it converted and wrote its
// output, or was ended because the conversion was given up; else how it
// failed.
std::optional<ConversionRun> convert_file(const RangeWork& work, const fs::path& input, const fs::path& output) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(work.deadline - Clock::now());
    auto run = platform::run_process({work.job.program.string(), work.job.arguments(input, output), work.job.environment,
                                      std::max(left, std::chrono::milliseconds(1)), &work.queue.given_up()});
    ConversionRun failed;
    std::error_code ignored;
    if (!run) {
        failed.start_error = run.error().message;
    } else if (run->cancelled) {
        return std::nullopt;
    } else if (!run->succeeded()) {
        failed.output = std::move(run).value();
    } else if (!fs::exists(output, ignored)) {
        failed.failure = "PDF/A-1b-Konvertierung hat keine Ausgabedatei erzeugt.";
    } else if (auto reason = work.job.judge ? work.job.judge(*run) : std::nullopt) {
        failed.failure = std::move(reason);
    } else {
        return std::nullopt;
    }
    return failed;
}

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

void fail_split(RangeWork& work, const std::string& reason) {
    work.failure.set(failure_sentence("PDF/A-1b-Konvertierung konnte die PDF nicht in Seitenbereiche teilen: " + reason));
    work.queue.give_up();
}

// Every worker writes its ranges from a document of its own, read from the
// prepared file (a qpdf document belongs to one thread), so that the ranges
// are written side by side and every Ghostscript process starts at once.
void convert_next_ranges(RangeWork& work) {
    std::unique_ptr<QPDF> document;
    std::vector<QPDFPageObjectHelper> pages;
    while (const auto range = work.queue.next()) {
        const fs::path input = range_input(work.folder, *range);
        if (!document) {
            auto opened = open_document_file(work.input);
            if (!opened) return fail_split(work, opened.error().message);
            document = std::move(opened).value();
            for (auto& page : document->getAllPages()) pages.emplace_back(page);
        }
        if (auto written = write_page_range(pages, work.plan.ranges[*range], input); !written) {
            return fail_split(work, written.error().message);
        }
        auto failed = convert_file(work, input, range_output(work.folder, *range));
        std::error_code ignored;
        fs::remove(input, ignored);
        if (failed) {
            work.failure.set(std::move(*failed));
            work.queue.give_up();
            return;
        }
        if (work.queue.given_up().load(std::memory_order_acquire)) return;
        work.finished.finished(*range);
    }
}

// Converts the frame from the file the plan wrote, beside the ranges.
void convert_frame(RangeWork& work) {
    try {
        if (auto failed = convert_file(work, work.plan.frame, frame_output(work.folder))) {
            work.failure.set(std::move(*failed));
            work.queue.give_up();
        } else if (!work.queue.given_up().load(std::memory_order_acquire)) {
            work.finished.finished(work.frame_job());
        }
    } catch (const std::exception& error) {
        work.failure.set(failure_sentence(std::string("PDF/A-1b-Konvertierung fehlgeschlagen: ") + error.what()));
        work.queue.give_up();
    }
}

// Joins what has ended well on the calling thread while the rest is still
// converted: a part is read and checked at once, its pages are copied once
// the frame is there. A part that cannot be joined ends the conversion.
void join_finished(RangeWork& work, PdfaPartJoiner& joiner) {
    try {
        while (const auto job = work.finished.next()) {
            if (work.queue.given_up().load(std::memory_order_acquire)) continue;
            const Status joined = *job == work.frame_job()
                                      ? joiner.set_frame(frame_output(work.folder), work.plan.frame_pages)
                                      : joiner.add(*job, range_output(work.folder, *job));
            if (!joined) {
                work.failure.set(join_failure(joined.error().message));
                work.queue.give_up();
            }
        }
    } catch (const std::exception& error) {
        work.failure.set(join_failure(error.what()));
        work.queue.give_up();
    }
}

ConversionRun run_in_ranges(const GhostscriptJob& job, const fs::path& input, const RangePlan& plan,
                            const fs::path& output, const fs::path& work_folder, const ConversionPolicy& policy) {
    const auto started = Clock::now();
    const std::vector<PageRange>& ranges = plan.ranges;
    RangeQueue queue(heaviest_first(ranges));
    FirstFailure failure;
    FinishedRanges finished;
    RangeWork work{job, input, plan, work_folder, started + job.time_limit, queue, failure, finished};
    std::vector<std::size_t> part_pages;
    for (const PageRange& range : ranges) part_pages.push_back(range.count);
    // The joiner reads the parts from their files until it has written the
    // joined file; it is gone before they are removed.
    auto joiner = std::make_unique<PdfaPartJoiner>(
        std::move(part_pages),
        plan.frame_pages > 0 ? PdfaPartJoiner::FrameSource::own_file : PdfaPartJoiner::FrameSource::first_part);
    // qpdf sets up its cryptography (which every writer uses for the file's
    // identifier) on first use, and not safely for two threads at once: it
    // is set up here, before the workers start.
    (void)QPDFCryptoProvider::getImpl();
    {
        std::vector<std::thread> workers;
        const std::size_t worker_count = std::min<std::size_t>(policy.workers, ranges.size());
        for (std::size_t i = 0; i < worker_count; ++i) {
            finished.worker_started();
            try {
                workers.emplace_back([&work] {
                    convert_ranges(work);
                    work.finished.worker_stopped();
                });
            } catch (const std::exception&) {
                // Fewer threads than wanted: those that started do the work.
                finished.worker_stopped();
                break;
            }
        }
        if (workers.empty()) return single_run(job, input, output);
        // One more process converts the frame beside the ranges: it takes a
        // fraction of a second for most files, and the parts' pages are
        // copied into it as soon as it is there.
        if (plan.frame_pages > 0) {
            finished.worker_started();
            try {
                workers.emplace_back([&work] {
                    convert_frame(work);
                    work.finished.worker_stopped();
                });
            } catch (const std::exception& error) {
                finished.worker_stopped();
                failure.set(failure_sentence(std::string("PDF/A-1b-Konvertierung konnte nicht gestartet werden: ") +
                                             error.what()));
                queue.give_up();
            }
        }
        join_finished(work, *joiner);
        for (auto& worker : workers) worker.join();
    }

    ConversionRun result;
    if (auto failed = failure.take()) {
        result = std::move(*failed);
    } else if (auto joined = joiner->write(output); !joined) {
        result = join_failure(joined.error().message);
    } else {
        result.output.exit_code = 0;
    }
    joiner.reset();
    result.ranges = ranges.size();
    std::error_code ignored;
    for (std::size_t range = 0; range < ranges.size(); ++range) {
        fs::remove(range_input(work_folder, range), ignored);
        fs::remove(range_output(work_folder, range), ignored);
    }
    fs::remove(frame_output(work_folder), ignored);
    return result;
}

}  // namespace

std::size_t planned_range_count(std::uint64_t total_weight, const ConversionPolicy& policy) {
    const std::uint64_t workers = std::max(policy.workers, 1u);
    // Every process gets the same number of ranges: with one more range than
    // processes, the last one starts only when another has finished and the
    // conversion takes nearly twice as long.
    const std::uint64_t per_worker = std::min<std::uint64_t>(
        policy.ranges_per_worker, total_weight / std::max<std::uint64_t>(policy.least_weight_per_queued_range * workers, 1));
    if (per_worker >= 2) return static_cast<std::size_t>(workers * per_worker);
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(workers, total_weight / std::max<std::uint64_t>(policy.least_weight_per_range, 1)));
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

RangePlan plan_range_conversion(QPDF& prepared, const fs::path& work_folder, const ConversionPolicy& policy) {
    RangePlan plan;
    if (policy.workers <= 1) return plan;
    try {
        std::vector<QPDFPageObjectHelper> pages;
        for (auto& page : prepared.getAllPages()) pages.emplace_back(page);
        if (pages.size() <= policy.parallel_above_pages) return plan;
        const std::vector<std::uint64_t> weights = page_weights(pages);
        const std::uint64_t total = std::accumulate(weights.begin(), weights.end(), std::uint64_t{0});
        const std::size_t range_count = planned_range_count(total, policy);
        if (range_count < 2) return plan;
        std::vector<PageRange> ranges = plan_page_ranges(weights, range_count);
        if (ranges.size() < 2) return plan;
        pages.clear();
        const std::size_t frame_pages = document_frame_pages(prepared);
        if (frame_pages > 0) {
            const fs::path frame = work_folder / "rahmen.pdf";
            if (!write_document_frame(prepared, frame_pages, frame)) return plan;
            plan.frame = frame;
            plan.frame_pages = frame_pages;
        }
        plan.ranges = std::move(ranges);
    } catch (const std::exception&) {
        // One run reports what Ghostscript makes of such a file.
        plan.ranges.clear();
    }
    return plan;
}

ConversionRun run_ghostscript_conversion(const GhostscriptJob& job, const fs::path& input, const RangePlan& plan,
                                         const fs::path& output, const fs::path& work_folder,
                                         const ConversionPolicy& policy) {
    if (policy.workers > 1 && plan.ranges.size() >= 2) {
        try {
            return run_in_ranges(job, input, plan, output, work_folder, policy);
        } catch (const std::exception& error) {
            return failure_sentence(std::string("PDF/A-1b-Konvertierung konnte die PDF nicht in Seitenbereiche teilen: ") +
                                    error.what());
        }
    }
    return single_run(job, input, output);
}

}  // namespace kavelo::pdf
