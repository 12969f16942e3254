// bench_merge_pdfs OUTPUT INPUT...: merges the inputs with the program's
// merge (without the PDF/A-1b step) and prints the wall time in seconds.
// bench/merge_benchmark.sh runs it beside pdfunite and qpdf on one corpus.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "pdf/pdf_merge.hpp"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "Aufruf: bench_merge_pdfs AUSGABE EINGABE EINGABE...\n");
        return 2;
    }
    std::vector<std::filesystem::path> inputs(argv + 2, argv + argc);
    const auto start = std::chrono::steady_clock::now();
    const auto merged = kavelo::merge_pdf_documents(inputs, argv[1]);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!merged) {
        std::fprintf(stderr, "%s\n", merged.error().message.c_str());
        return 1;
    }
    std::printf("%.3f\n", elapsed.count());
    return 0;
}
