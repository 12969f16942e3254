// The pieces of the parallel PDF/A-1b conversion: how pages are weighed and
// cut into ranges, the cancellation of a running process, the core count.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/parallel.hpp"
#include "pdf/pdfa/ranges.hpp"
#include "pdf_fixture.hpp"
#include "platform/cores.hpp"
#include "platform/process.hpp"

using namespace kavelo;
using kavelo::pdf::PageRange;
using kavelo::testing::hand_made_pdf;

namespace {

struct PlanCase {
    std::vector<std::uint64_t> weights;
    std::size_t range_count;
    std::vector<PageRange> expected;
};

}  // namespace

// Worked out by hand: the middle of each page's work, times the count,
// divided by the whole work, names its share.
TEST(PlanPageRanges, PagesGoToTheShareOfTheMiddleOfTheirWork) {
    const PlanCase cases[] = {
        // Middles 0.5 … 5.5 of 6 in three shares: 0 0 1 1 2 2.
        {{1, 1, 1, 1, 1, 1}, 3, {{0, 2, 2}, {2, 2, 2}, {4, 2, 2}}},
        // The heavy page (middle 9 of 18: share 1.5) stands alone.
        {{1, 1, 1, 1, 10, 1, 1, 1, 1}, 3, {{0, 4, 4}, {4, 1, 10}, {5, 4, 4}}},
        // The heavy first page takes most shares; the rest share the last.
        {{20, 1, 1, 1, 1}, 4, {{0, 1, 20}, {1, 4, 4}}},
        // More ranges than pages: one page each (middles 2.5 and 7.5 of 10
        // in eight shares: 2 and 6).
        {{5, 5}, 8, {{0, 1, 5}, {1, 1, 5}}},
        // Weights of 0: pages count alike.
        {{0, 0, 0, 0}, 2, {{0, 2, 0}, {2, 2, 0}}},
        {{3}, 1, {{0, 1, 3}}},
        {{3, 4}, 1, {{0, 2, 7}}},
        {{}, 3, {}},
        {{1, 2}, 0, {}},
    };
    for (const PlanCase& c : cases) {
        EXPECT_EQ(pdf::plan_page_ranges(c.weights, c.range_count), c.expected)
            << ::testing::PrintToString(c.weights) << " in " << c.range_count;
    }
}

TEST(PlanPageRanges, HeaviestRangeIsHandedOutFirst) {
    const std::vector<PageRange> ranges = {{0, 4, 4}, {4, 1, 10}, {5, 2, 4}, {7, 3, 7}};
    EXPECT_EQ(pdf::heaviest_first(ranges), (std::vector<std::size_t>{1, 3, 0, 2}));
    EXPECT_TRUE(pdf::heaviest_first({}).empty());
}

// One range per process while each keeps the least weight (100 here), up to
// two per process while each keeps the larger one (200); less work than one
// range holds gives none (one run over the whole file).
TEST(PlanPageRanges, RangeCountFollowsTheWorkAndTheProcesses) {
    struct CountCase {
        unsigned workers;
        std::uint64_t total;
        std::size_t expected;
    };
    const CountCase cases[] = {
        // One range each until every process can have two of 200.
        {8, 1000, 8}, {8, 2500, 8}, {8, 3199, 8}, {8, 3200, 16}, {8, 5000, 16}, {2, 1000, 4}, {3, 700, 3},
        // Little work: fewer ranges than processes, each of at least 100.
        {4, 250, 2}, {4, 99, 0},
    };
    for (const auto& [workers, total, expected] : cases) {
        pdf::ConversionPolicy policy;
        policy.workers = workers;
        policy.ranges_per_worker = 2;
        policy.least_weight_per_range = 100;
        policy.least_weight_per_queued_range = 200;
        EXPECT_EQ(pdf::planned_range_count(total, policy), expected) << workers << " processes, work " << total;
    }
}

// Weights of hand-made pages: the base share, the stored lengths of the
// content streams and of the images the page names, and the large share of
// transparency (alpha below 1, a soft mask, a blend mode other than Normal;
// not a transparency group alone).
TEST(PageWeight, ContentImagesAndTransparency) {
    const std::string image_100 = "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 8 /Length 100 >>\nstream\n" +
                                  std::string(100, 'x') + "\nendstream";
    const std::string content_30 = "<< /Length 30 >>\nstream\n" + std::string(30, ' ') + "\nendstream";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] ";
    const std::string bytes = hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 6 >>",
        page + "/Contents 9 0 R >>",                                                         // 3
        page + "/Contents [9 0 R 9 0 R] /Resources << /XObject << /Im1 10 0 R >> >> >>",     // 4
        page + "/Resources << /ExtGState << /G1 << /ca 0.4 >> >> >> >>",                    // 5
        page + "/Group << /S /Transparency >> /Resources << /ExtGState << /G1 << /CA 1 >> >> >> >>",  // 6
        page + "/Resources << /ExtGState << /G1 << /BM /Multiply >> >> >> >>",              // 7
        page + "/Resources << /ExtGState << /G1 << /SMask /None /BM /Normal >> >> >> >>",  // 8
        content_30,                                                                          // 9
        image_100,                                                                           // 10
    });
    auto document = pdf::open_document(bytes, "gewichte");
    ASSERT_TRUE(document) << document.error().message;
    std::vector<std::uint64_t> weights;
    for (auto& page_object : (*document)->getAllPages()) weights.push_back(pdf::page_weight(page_object));
    const std::uint64_t base = pdf::page_base_weight;
    const std::uint64_t transparency = pdf::page_transparency_weight;
    EXPECT_EQ(weights, (std::vector<std::uint64_t>{base + 30, base + 160, base + transparency, base,
                                                   base + transparency, base}));
}

// A font counts once, on the first page whose resources name it; a font
// held directly in a resource dictionary counts on every such page. A page
// that names a composite font counts more every time, however many it names.
TEST(PageWeight, EachFontCountsOnTheFirstPageThatNamesIt) {
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] ";
    const std::string direct_font = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    const std::string bytes = hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 10 0 R 11 0 R] /Count 7 >>",
        page + "/Resources << /Font << /F1 8 0 R >> >> >>",                 // 3
        page + "/Resources << /Font << /F1 8 0 R /F2 9 0 R >> >> >>",       // 4
        page + ">>",                                                        // 5
        page + "/Resources << /Font << /F3 " + direct_font + " >> >> >>",  // 6
        page + "/Resources << /Font << /F3 " + direct_font + " /F1 8 0 R >> >> >>",  // 7
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",           // 8
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",         // 9
        page + "/Resources << /Font << /F4 12 0 R /F5 13 0 R >> >> >>",     // 10
        page + "/Resources << /Font << /F4 12 0 R /F1 8 0 R >> >> >>",      // 11
        "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [] >>",  // 12
        "<< /Type /Font /Subtype /Type0 /BaseFont /Calibri /Encoding /Identity-H /DescendantFonts [] >>",  // 13
    });
    auto document = pdf::open_document(bytes, "schriften");
    ASSERT_TRUE(document) << document.error().message;
    std::vector<QPDFPageObjectHelper> pages;
    for (auto& page_object : (*document)->getAllPages()) pages.emplace_back(page_object);
    const std::uint64_t base = pdf::page_base_weight;
    const std::uint64_t font = pdf::font_weight;
    const std::uint64_t composite = pdf::composite_font_page_weight;
    EXPECT_EQ(pdf::page_weights(pages), (std::vector<std::uint64_t>{base + font, base + font, base, base + font,
                                                                     base + font, base + 2 * font + composite,
                                                                     base + composite}));
}

TEST(Process, ACancelledProcessIsEndedAtOnce) {
    std::atomic<bool> cancel{false};
    platform::ProcessRequest request{"sh", {"-c", "sleep 30 & wait"}, {}, std::nullopt, &cancel};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.store(true);
    });
    const auto begin = std::chrono::steady_clock::now();
    auto run = platform::run_process(request);
    canceller.join();
    ASSERT_TRUE(run) << run.error().message;
    EXPECT_TRUE(run->cancelled);
    EXPECT_FALSE(run->timed_out);
    EXPECT_FALSE(run->succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));

    // A flag set before the start ends the process right away; an unset one
    // changes nothing.
    auto at_once = platform::run_process(request);
    ASSERT_TRUE(at_once);
    EXPECT_TRUE(at_once->cancelled);
    std::atomic<bool> never{false};
    auto finished = platform::run_process({"sh", {"-c", "echo fertig"}, {}, std::nullopt, &never});
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->succeeded());
    EXPECT_EQ(finished->standard_output, "fertig\n");
}

// The count follows the process's CPU affinity, as under taskset.
TEST(Cores, CountFollowsTheAffinity) {
    EXPECT_GE(platform::usable_core_count(), 1u);
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
            if (::sched_setaffinity(0, sizeof one, &one) != 0) std::exit(3);
            std::exit(platform::usable_core_count() == 1 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
