// The PDF input of the merge: any bytes as the first of two inputs. A merge
// that succeeds must hold every page of both inputs, under a root that
// counts them, and write no placeholder key of qpdf.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "pdf/pdf_merge.hpp"
#include "pdf/text_page_pdf.hpp"

using namespace kavelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto folder = fuzz::scratch_folder();
    static const auto second = [] {
        auto path = folder / "second.pdf";
        if (!write_text_page_pdf(path, {"Zweite Eingabe"})) std::abort();
        return path;
    }();
    const auto input = folder / "input.pdf";
    const auto output = folder / "merged.pdf";
    fuzz::write_file(input, std::string_view(reinterpret_cast<const char*>(data), size));
    std::filesystem::remove(output);

    if (!merge_pdf_documents({input, second}, output)) return 0;
    const std::size_t written = fuzz::written_page_count(output);
    if (const auto pages = fuzz::clear_page_count(input)) fuzz::expect_pages("merge", written, *pages + 1);
    if (written < 1) std::abort();
    fuzz::expect_counted_root("merge", output);
    fuzz::expect_no_placeholder_keys("merge", std::string_view(reinterpret_cast<const char*>(data), size),
                                     fuzz::read_file(output));
    return 0;
}
