// The whole convert_to_pdfa call against a bare Ghostscript run with the same
// arguments on the same input, for a 1-page and a 50-page PDF and for a
// LibreOffice letter of three pages with a logo with a soft mask on its first
// page (tests/tools/pdfa-fixtures brief-logo; the call prepares a copy with
// per-page resources, so Ghostscript draws one page as a picture instead of
// three). Prints the
// median wall-clock and CPU times (this process and its children) and their
// ratios, with the share of the "gs --version" probe that Ghostscript discovery makes
// before every conversion; the goal is an overhead within 5 %.
//
//   bench_pdfa_overhead [RUNS]      (default 15 runs per side, alternating)
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/ghostscript.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "pdf/text_page_pdf.hpp"
#include "platform/folders.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A PDF of `pages` pages of 48 text lines each, in the form of the one-page
// text PDF (Helvetica, WinAnsiEncoding, classic cross-reference table).
std::string text_pdf(int pages) {
    // The body at index i becomes object i + 1, so the order of the push_back calls fixes the
    // numbers used in the references: 1 catalog, 2 page tree, 3 font, then for page p the page 4 +
    // 2p and its content 5 + 2p. The second page (p = 1) is object 6 with content 7.
    std::vector<std::string> bodies;
    bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int p = 0; p < pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
    bodies.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    bodies.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int p = 0; p < pages; ++p) {
        std::string content = "BT\n/F1 12 Tf\n72 760 Td\n16 TL\n";
        for (int line = 1; line <= 48; ++line) {
            const std::string text = "Seite " + std::to_string(p + 1) + ", Zeile " + std::to_string(line) +
                                     ": Grüße – Vollmacht für die Bank € 1.234,56";
            content += '<';
            // As a hex string the text needs no escaping, and the WinAnsi bytes of umlauts, dash
            // and euro sign stay plain ASCII in the file.
            content += kavelo::hex_upper(kavelo::encode_winansi(text));
            content += "> Tj\nT*\n";
        }
        content += "ET\n";
        bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
                         ">> /Contents " +
                         std::to_string(5 + 2 * p) + " 0 R >>");
        // The length includes the newline that ends the content, which is why endstream follows
        // without another one.
        bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, so it is the byte position where "N 0 obj" begins,
        // as the cross-reference table requires.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::size_t xref = file.size();
    // One more than the number of bodies, because entry 0 is the head of the free list. One page
    // makes 5 objects and thus "0 6".
    file += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        // A classic table entry must be exactly 20 bytes long: 10 digits, space, 5 digits, space,
        // n, space and newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        file += entry;
    }
    file += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return file;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time (user + system) of this process and its waited-for children.
double cpu_ms() {
    double total = 0;
    // A child counts under RUSAGE_CHILDREN only once it has ended and been waited for, so callers
    // take the difference around a call that runs the process to its end.
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        total += usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
                 usage.ru_stime.tv_usec / 1e3;
    }
    return total;
}

// Both values are differences over one run. The CPU time can exceed the wall time when processes
// work side by side.
struct Sample {
    double wall_ms;
    double cpu_ms;
};

// Averages the two middle values for an even count: 1, 2, 3, 10 give 2.5. The list must not be
// empty, since n / 2 - 1 would wrap around; main ensures at least one run.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const fs::path folder = fs::temp_directory_path() / "kavelo-bench-pdfa";
    // Clears what an aborted earlier run may have left in this fixed folder.
    fs::remove_all(folder);
    fs::create_directories(folder);

    // Found once, outside the timing, so the bare runs carry no discovery cost while
    // convert_to_pdfa still pays for its own.
    const auto ghostscript = kavelo::find_ghostscript();
    const auto profile = kavelo::find_colour_profile(kavelo::platform_colour_profile_search());
    if (!ghostscript || !profile) {
        std::fprintf(stderr, "Ghostscript or the sRGB profile is missing.\n");
        return 1;
    }
    const fs::path definition = folder / "pdfa_def.ps";
    // The temporary stream is closed at the end of this statement, so the definition is complete
    // on disk before Ghostscript reads it. All bare runs share this one file.
    std::ofstream(definition, std::ios::binary)
        << kavelo::pdfa_definition(kavelo::escape_postscript_path(kavelo::platform::path_text(*profile)));

    std::printf("Ghostscript: %s, profile: %s, %d runs per side (medians)\n", ghostscript->c_str(),
                profile->c_str(), runs);
    // The "--version" start that Ghostscript discovery makes before every conversion.
    std::vector<double> probes, probe_cpus;
    // At least 9 probes even for a small RUNS, because their median is later subtracted from the
    // results of every input.
    for (int run = 0; run < std::max(runs, 9); ++run) {
        // The CPU reading encloses the wall clock, so the getrusage calls do not count towards the
        // wall time. The two run functions below keep the same order.
        const double cpu = cpu_ms();
        const auto start = Clock::now();
        auto probe = kavelo::platform::run_process({ghostscript->string(), {"--version"}, {}});
        probes.push_back(ms_since(start));
        probe_cpus.push_back(cpu_ms() - cpu);
        if (!probe) return 1;
    }
    const double probe_ms = median(probes);
    const double probe_cpu = median(probe_cpus);
    std::printf("one \"gs --version\" start (the probe of find_ghostscript): %.1f ms wall, %.1f ms CPU\n", probe_ms,
                probe_cpu);

    struct Input {
        std::string label;
        fs::path file;
    };
    std::vector<Input> inputs;
    for (const int pages : {1, 50}) {
        const fs::path file = folder / ("input-" + std::to_string(pages) + ".pdf");
        std::ofstream(file, std::ios::binary) << text_pdf(pages);
        inputs.push_back({std::to_string(pages) + (pages == 1 ? " page" : " pages"), file});
    }
    const fs::path letter = folder / "brief-logo.pdf";
    // KAVELO_TEST_TOOLS_DIR names tests/tools when the compiler was given a
    // relative source path (as with ccache's base_dir).
    const char* tools = std::getenv("KAVELO_TEST_TOOLS_DIR");
    // A non-empty variable wins; otherwise the path goes up two levels from this source file, out
    // of bench, and down into tests/tools.
    const fs::path fixtures = (tools != nullptr && *tools != '\0'
                                   ? fs::path(tools)
                                   : fs::path(__FILE__).parent_path().parent_path() / "tests" / "tools") /
                              "pdfa-fixtures";
    auto made = kavelo::platform::run_process({fixtures.string(), {"brief-logo", letter.string()}, {}});
    // A tool that cannot be started and one that ends with an error are treated alike: the letter
    // is dropped and the other inputs are still measured.
    if (made && made->succeeded()) {
        inputs.push_back({"letter+logo", letter});
    } else {
        std::fprintf(stderr, "The LibreOffice letter could not be made; it is left out.\n");
    }

    std::printf("%-13s %13s %13s %7s %9s %18s\n", "input", "convert [ms]", "bare gs [ms]", "ratio", "overhead",
                "overhead - probe");
    bool within_goal = true;
    for (const Input& in : inputs) {
        const fs::path& source = in.file;
        std::vector<double> converted, bare, converted_cpu, bare_cpu;
        // convert_to_pdfa replaces the file it is given, so each run needs a fresh copy of the
        // source. The copy is made before the clocks start.
        const auto run_convert = [&]() -> Sample {
            const fs::path target = folder / "convert.pdf";
            fs::copy_file(source, target, fs::copy_options::overwrite_existing);
            const double cpu = cpu_ms();
            const auto start = Clock::now();
            auto result = kavelo::convert_to_pdfa(target);
            const Sample sample{ms_since(start), cpu_ms() - cpu};
            if (!result) {
                std::fprintf(stderr, "convert_to_pdfa: %s\n", result.error().message.c_str());
                std::exit(1);
            }
            return sample;
        };
        // Copies the source first as run_convert does, so that both sides read a file written just
        // before.
        const auto run_bare = [&]() -> Sample {
            const fs::path target = folder / "bare.pdf";
            const fs::path output = folder / ".bare-pdfa-out.pdf";
            fs::copy_file(source, target, fs::copy_options::overwrite_existing);
            const double cpu = cpu_ms();
            const auto start = Clock::now();
            auto gs = kavelo::platform::run_process(
                {ghostscript->string(), kavelo::pdfa_ghostscript_arguments(*profile, output, definition, target), {}});
            const Sample sample{ms_since(start), cpu_ms() - cpu};
            if (!gs || !gs->succeeded()) {
                std::fprintf(stderr, "bare gs failed\n");
                std::exit(1);
            }
            // Moves the result away so that each run starts without an existing output file; the
            // kept one serves for the size printed below.
            fs::rename(output, folder / ".bare-pdfa-out.kept.pdf");
            return sample;
        };
        // One untimed round warms the caches; then the order alternates.
        run_convert();
        run_bare();
        for (int run = 0; run < runs; ++run) {
            Sample c, b;
            // Even rounds convert first, odd rounds run bare Ghostscript first, so neither side
            // gains steadily from going second.
            if (run % 2 == 0) {
                c = run_convert();
                b = run_bare();
            } else {
                b = run_bare();
                c = run_convert();
            }
            converted.push_back(c.wall_ms);
            converted_cpu.push_back(c.cpu_ms);
            bare.push_back(b.wall_ms);
            bare_cpu.push_back(b.cpu_ms);
        }
        std::error_code size_error;
        // With the error code argument a failed size query does not throw. The files are those of
        // the last run on each side.
        const auto converted_size = fs::file_size(folder / "convert.pdf", size_error);
        const auto bare_size = fs::file_size(folder / ".bare-pdfa-out.kept.pdf", size_error);
        std::printf("%s: %ju bytes in, %ju bytes converted, %ju bytes from bare gs\n", in.label.c_str(),
                    static_cast<std::uintmax_t>(fs::file_size(source)), static_cast<std::uintmax_t>(converted_size),
                    static_cast<std::uintmax_t>(bare_size));
        const double c = median(converted);
        const double b = median(bare);
        const double ratio = c / b;
        // Every input has to keep its wall-clock ratio within 1.05: 103 ms against 100 ms passes,
        // and one input above the limit settles the verdict for good.
        within_goal = within_goal && ratio <= 1.05;
        // The last column takes the probe off first. With c = 110, b = 100 and a probe of 4 ms the
        // line shows 1.100, +10.0% and +6.0%.
        std::printf("%-8s %-4s %13.1f %13.1f %7.3f %+8.1f%% %+17.1f%%\n", in.label.c_str(), "wall", c, b, ratio,
                    (ratio - 1) * 100, (c - probe_ms - b) / b * 100);
        // The CPU figures are printed for comparison and do not enter the goal.
        const double cc = median(converted_cpu);
        const double bc = median(bare_cpu);
        std::printf("%-8s %-4s %13.1f %13.1f %7.3f %+8.1f%% %+17.1f%%\n", "", "CPU", cc, bc, cc / bc,
                    (cc / bc - 1) * 100, (cc - probe_cpu - bc) / bc * 100);
    }
    std::printf("goal (overhead within 5 %%): %s\n", within_goal ? "met" : "NOT met");
    fs::remove_all(folder);
    // A missed goal is only printed; a non-zero status is kept for runs that could not be
    // measured.
    return 0;
}
