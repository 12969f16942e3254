// The page ranges of the PDF/A-1b conversion, converted side by side: the
// worker threads cut their ranges, run one program each, and hand finished
// ranges to the joining thread; a range that fails ends the others. The
// program is a stand-in that copies its input, so that the threads, not
// Ghostscript, are what is tested (also in the ThreadSanitizer build).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/parallel.hpp"
#include "pdf_fixture.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::hand_made_pdf;
using kavelo::testing::helvetica;
using kavelo::testing::quoted;
using kavelo::testing::run_tool;
using kavelo::testing::text_stream;

namespace {

constexpr int page_total = 24;

// Pages "Seite 1" to "Seite 24"; the page marked to fail has its own size,
// which the stand-in finds in the range it is given, and the most content
// (a long comment), so that its range is handed out first.
std::string numbered_pages(int failing_page = 0) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "", helvetica};
    std::string kids;
    for (int page = 1; page <= page_total; ++page) {
        const int number = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(number) + " 0 R ";
        const std::string box = page == failing_page ? "[0 0 301 401]" : "[0 0 300 400]";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(number + 1) + " 0 R >>");
        std::string content = text_stream("Seite " + std::to_string(page));
        if (page == failing_page) {
            const std::string drawn = "BT /F1 12 Tf 10 20 Td (Seite " + std::to_string(page) + ") Tj ET\n%" +
                                      std::string(20000, 'x');
            content = "<< /Length " + std::to_string(drawn.size()) + " >>\nstream\n" + drawn + "\nendstream";
        }
        objects.push_back(content);
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_total) + " >>";
    return hand_made_pdf(objects);
}

// Copies its input to its output; a range that holds the marked page fails
// at once, and every other range takes a while when FAILING is set, so
// that it is still running when the failure ends it.
const char* stand_in = R"(#!/bin/sh
if grep -q "301 401" "$1"; then exit 3; fi
if [ -n "$FAILING" ]; then sleep 30; fi
cp "$1" "$2"
)";

pdf::ConversionPolicy four_workers() {
    pdf::ConversionPolicy policy;
    policy.workers = 4;
    policy.parallel_above_pages = 4;
    policy.ranges_per_worker = 2;
    policy.least_weight_per_range = 1;
    policy.least_weight_per_queued_range = 1;
    return policy;
}

pdf::GhostscriptJob stand_in_job(const std::filesystem::path& program, bool failing) {
    pdf::GhostscriptJob job;
    job.program = program;
    job.arguments = [](const std::filesystem::path& input, const std::filesystem::path& output) {
        return std::vector<std::string>{input.string(), output.string()};
    };
    job.time_limit = std::chrono::minutes(2);
    if (failing) job.environment = {{"FAILING", "1"}};
    return job;
}

// The plan of the ranges, from the document read once. The document has
// nothing but its pages: the first range serves as its frame, and no frame
// is written.
pdf::RangePlan plan_of(const std::filesystem::path& input, const std::filesystem::path& folder) {
    auto document = pdf::open_document_file(input);
    EXPECT_TRUE(document) << (document ? "" : document.error().message);
    if (!document) return {};
    return pdf::plan_range_conversion(**document, folder, four_workers());
}

}  // namespace

TEST(RangeWorkers, RangesConvertedSideBySideAreJoinedInOrder) {
    kavelo::testing::TestFolder folder;
    const auto program = folder.write("gs-kopie", stand_in);
    ::chmod(program.c_str(), 0755);
    const auto input = folder.write("eingabe.pdf", numbered_pages());
    std::filesystem::create_directory(folder / "arbeit");
    const auto output = folder / "ergebnis.pdf";
    const auto plan = plan_of(input, folder / "arbeit");
    EXPECT_EQ(plan.frame_pages, 0u);
    const auto run = pdf::run_ghostscript_conversion(stand_in_job(program, false), input, plan, output,
                                                     folder / "arbeit", four_workers());
    ASSERT_FALSE(run.start_error) << *run.start_error;
    ASSERT_FALSE(run.failure) << *run.failure;
    EXPECT_TRUE(run.output.succeeded());
    EXPECT_EQ(run.ranges, 8u);
    std::string expected;
    for (int page = 1; page <= page_total; ++page) expected += "Seite " + std::to_string(page) + " ";
    EXPECT_EQ(run_tool("pdftotext -q " + quoted(output.string()) + " - | tr -s '\\n\\f' ' '").output, expected);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "arbeit"));
}

TEST(RangeWorkers, AFailingRangeEndsTheOthers) {
    kavelo::testing::TestFolder folder;
    const auto program = folder.write("gs-kopie", stand_in);
    ::chmod(program.c_str(), 0755);
    const auto input = folder.write("eingabe.pdf", numbered_pages(13));
    std::filesystem::create_directory(folder / "arbeit");
    const auto output = folder / "ergebnis.pdf";
    const auto plan = plan_of(input, folder / "arbeit");
    const auto started = std::chrono::steady_clock::now();
    const auto run = pdf::run_ghostscript_conversion(stand_in_job(program, true), input, plan, output,
                                                     folder / "arbeit", four_workers());
    // The others sleep for 30 s each; the failure ends them at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_FALSE(run.start_error) << *run.start_error;
    ASSERT_FALSE(run.failure) << *run.failure;
    EXPECT_EQ(run.output.exit_code, std::optional<int>(3));
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "arbeit"));
}
