// The PDF/A-1b conversion's time limit against the time the conversion
// really takes: converts a copy of each given PDF with convert_to_pdfa and
// prints its pages, bytes, wall time, the limit the program grants it, their
// ratio (the headroom) and the program's own peak memory during the call
// (its largest resident set, without the Ghostscript processes). Make the
// slowest real files with bench/make_scans.sh (500-page scans through
// img2pdf).
//
//   bench_pdfa_time_limit FILE.pdf...
//   bench_pdfa_time_limit --work FILE.pdf...   (the work and the limit only,
//                                                 without converting)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "pdf/pdfa/ghostscript_workload.hpp"
#include "pdf/pdfa/time_limit.hpp"

namespace fs = std::filesystem;

namespace {

// Linux: writing 5 to clear_refs starts the peak resident set (VmHWM) anew.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// VmHWM of /proc/self/status in MiB; -1 when it cannot be read.
double peak_memory_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

void print_work(const kavelo::GhostscriptWorkload& work) {
    std::printf("    work: %llu content bytes, %llu image samples (+%llu passed through), %llu picture pixels, "
                "%llu picture content bytes, %llu picture image samples, %llu fonts\n",
                static_cast<unsigned long long>(work.content_bytes), static_cast<unsigned long long>(work.image_samples),
                static_cast<unsigned long long>(work.passed_through_image_samples),
                static_cast<unsigned long long>(work.picture_pixels),
                static_cast<unsigned long long>(work.picture_content_bytes),
                static_cast<unsigned long long>(work.picture_image_samples),
                static_cast<unsigned long long>(work.fonts));
}

}  // namespace

int main(int argc, char** argv) {
    const bool convert = argc < 2 || std::string(argv[1]) != "--work";
    if (argc < (convert ? 2 : 3)) {
        std::fprintf(stderr, "Aufruf: bench_pdfa_time_limit [--work] DATEI.pdf...\n");
        return 2;
    }
    std::printf("%-28s %6s %12s %10s %10s %10s %9s %10s\n", "file", "pages", "bytes", "took (s)", "estimate",
                "limit (s)", "headroom", "peak (MiB)");
    int status = 0;
    for (int i = convert ? 1 : 2; i < argc; ++i) {
        const fs::path source = argv[i];
        const fs::path copy = fs::temp_directory_path() / ("bench-pdfa-limit-" + source.filename().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        const auto bytes = fs::file_size(copy);
        // The limit as the conversion sets it: from the source, before it is prepared.
        kavelo::GhostscriptWorkload work;
        {
            auto document = kavelo::pdf::open_document_file(copy);
            if (!document) {
                std::printf("%-28s cannot be read\n", source.filename().c_str());
                fs::remove(copy);
                status = 1;
                continue;
            }
            work = kavelo::pdf::measure_ghostscript_workload(**document);
        }
        const long long pages = static_cast<long long>(work.pages);
        const auto limit = kavelo::pdfa_time_limit(work);
        const double estimate = kavelo::estimated_ghostscript_seconds(work);
        if (!convert) {
            std::printf("%-28s %6lld %12llu %10s %10.1f %10lld\n", source.filename().c_str(), pages,
                        static_cast<unsigned long long>(bytes), "-", estimate, static_cast<long long>(limit.count()));
            print_work(work);
            fs::remove(copy);
            continue;
        }
        reset_peak_memory();
        const auto started = std::chrono::steady_clock::now();
        const auto converted = kavelo::convert_to_pdfa(copy);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        const double peak = peak_memory_mib();
        fs::remove(copy);
        if (!converted) {
            std::printf("%-28s failed after %.1f s: %s\n", source.filename().c_str(), took.count(),
                        converted.error().message.c_str());
            status = 1;
            continue;
        }
        std::printf("%-28s %6lld %12llu %10.1f %10.1f %10lld %8.1fx %10.0f\n", source.filename().c_str(), pages,
                    static_cast<unsigned long long>(bytes), took.count(), estimate,
                    static_cast<long long>(limit.count()), static_cast<double>(limit.count()) / took.count(), peak);
        print_work(work);
    }
    return status;
}
