// The end of merge_pdfs and the bank signature confirmation: the result
// takes the chosen name only when it is what the answer announces.
#include <gtest/gtest.h>

#include <chrono>

#include "pdf/pdf_merge.hpp"
#include "pdf/placed_result.hpp"
#include "pdf_fixture.hpp"
#include "platform/process.hpp"
#include "test_folder.hpp"
#include "time_limit.hpp"

using namespace kavelo;
using namespace std::chrono_literals;
using kavelo::testing::hand_made_pdf;

namespace {

std::string one_page_pdf() {
    return hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"});
}

std::string folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names) text += name + " ";
    return text;
}

}  // namespace

// Once the program is ending (its children were ended, none starts), the
// conversion cannot run: the merged plain file does not take the chosen
// name, where nobody would be told that it is no PDF/A-1b file.
TEST(PlacedResult, AConversionEndedWithTheProgramKeepsNothing) {
    kavelo::testing::TestFolder folder;
    const auto source = folder.write("quelle.pdf", one_page_pdf());
    const auto output = folder / "ziel.pdf";
    // In a process of its own: the end cannot be taken back.
    const auto verdict = kavelo::testing::within(60s, [&]() -> std::string {
        auto staged = stage_merged_pdf({source, source}, output);
        if (!staged) return "not staged: " + staged.error().message;
        platform::end_child_processes();
        auto placed = place_converted_pdf(std::move(staged).value(), output, {"PDF/A-1b", "normal"});
        if (placed) return "placed: " + placed->message;
        return placed.error().message;
    });
    EXPECT_EQ(verdict, std::optional<std::string>("Das Programm wird beendet."));
    EXPECT_EQ(folder_names(folder.path()), "quelle.pdf ");
}
