// bench_pdfa_parallel PROCESSES OUTPUT INPUT...: merges the inputs with the
// program's merge and converts the result to PDF/A-1b, with at most
// PROCESSES Ghostscript processes at once (1: one run over the whole file,
// as before the parallel conversion; 0: as many as the program uses, one per
// usable core). Prints the wall time of merge and conversion in seconds.
// bench/pdfa_parallel_benchmark.sh runs it on a corpus of real PDFs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pdf/pdf_merge.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "pdf/pdfa/parallel.hpp"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "Aufruf: bench_pdfa_parallel PROZESSE AUSGABE EINGABE EINGABE...\n");
        return 2;
    }
    kavelo::pdf::ConversionPolicy policy = kavelo::pdf::platform_conversion_policy();
    if (const long processes = std::strtol(argv[1], nullptr, 10); processes > 0) {
        policy.workers = static_cast<unsigned>(processes);
    }
    const std::filesystem::path output = argv[2];
    std::vector<std::filesystem::path> inputs(argv + 3, argv + argc);
    const auto start = std::chrono::steady_clock::now();
    if (auto merged = kavelo::merge_pdf_documents(inputs, output); !merged) {
        std::fprintf(stderr, "%s\n", merged.error().message.c_str());
        return 1;
    }
    auto converted = kavelo::convert_to_pdfa(output, kavelo::platform_ghostscript_search(),
                                             kavelo::platform_colour_profile_search(), policy);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!converted) {
        std::fprintf(stderr, "%s\n", converted.error().message.c_str());
        return 1;
    }
    std::printf("%.3f\n", elapsed.count());
    return 0;
}

