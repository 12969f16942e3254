// The PDF/A-1b conversion's time limit against the time the conversion
// really takes: converts a copy of each given PDF with convert_to_pdfa and
// prints its pages, bytes, wall time, the limit the program grants it and
// their ratio (the headroom). Make the slowest real files with
// bench/make_scans.sh (500-page scans through img2pdf).
//
//   bench_pdfa_time_limit FILE.pdf...
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "pdf/page_count.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "pdf/pdfa/time_limit.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: bench_pdfa_time_limit DATEI.pdf...\n");
        return 2;
    }
    std::printf("%-28s %6s %12s %10s %10s %9s\n", "file", "pages", "bytes", "took (s)", "limit (s)", "headroom");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path source = argv[i];
        const fs::path copy = fs::temp_directory_path() / ("bench-pdfa-limit-" + source.filename().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        const auto pages = kavelo::pdf::count_pages(copy);
        const auto bytes = fs::file_size(copy);
        const auto limit = kavelo::pdfa_time_limit(copy);
        const auto started = std::chrono::steady_clock::now();
        const auto converted = kavelo::convert_to_pdfa(copy);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        fs::remove(copy);
        if (!converted) {
            std::printf("%-28s failed: %s\n", source.filename().c_str(), converted.error().message.c_str());
            status = 1;
            continue;
        }
        std::printf("%-28s %6lld %12llu %10.1f %10lld %8.1fx\n", source.filename().c_str(), pages ? *pages : -1LL,
                    static_cast<unsigned long long>(bytes), took.count(), static_cast<long long>(limit.count()),
                    static_cast<double>(limit.count()) / took.count());
    }
    return status;
}
