/*
 * Renders a PDF of page pairs in one Ghostscript run and gives one verdict per pair.
 * pairs_look_alike writes the PDF into the renderer's folder, has its pages rendered to
 * look-1.ppm, look-2.ppm and so on, and hands the contents of two files at a time to
 * renderings_agree, which parses them with read_ppm before it compares pixels. rendering_pattern
 * and rendering must keep naming the same files, the first for Ghostscript, the second for reading
 * and deleting. The file names are fixed, so runs at the same time need folders of their own.
 */
#include "pdf/pdfa/page_look.hpp"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/file_io.hpp"
#include "platform/folders.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace kavelo::pdf {

namespace {

// The pixels are a view into the bytes that were parsed, three per pixel, row by row; those bytes
// must outlive the Pixmap.
struct Pixmap {
    long width = 0;
    long height = 0;
    std::string_view pixels;
};

// A binary PPM as Ghostscript writes it: "P6", comments, width, height,
// 255, one white-space character, then the pixels.
std::optional<Pixmap> read_ppm(std::string_view data) {
    if (data.substr(0, 2) != "P6") return std::nullopt;
    std::size_t at = 2;
    long fields[3] = {0, 0, 0};
    for (long& field : fields) {
        while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
            if (data[at] == '#') {
                // A comment runs to its line end. The newline found here is then skipped by the
                // increment below; a header that ends inside a comment is refused.
                const auto end = data.find('\n', at);
                if (end == std::string_view::npos) return std::nullopt;
                at = end;
            }
            ++at;
        }
        std::size_t digits = 0;
        while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
            field = field * 10 + (data[at] - '0');
            ++at;
            // At most nine digits pass, which bounds the size computed below: 999999999 ×
            // 999999999 × 3 is about 3 × 10^18 and fits in 64 bits.
            if (++digits > 9) return std::nullopt;
        }
        if (digits == 0) return std::nullopt;
    }
    // With a maximum of 255 each component takes exactly one byte, which the size and the pixel
    // index rely on.
    if (fields[2] != 255 || at >= data.size()) return std::nullopt;
    ++at;  // the one white-space character
    const std::size_t size = static_cast<std::size_t>(fields[0]) * static_cast<std::size_t>(fields[1]) * 3;
    // Cut-off data is refused here, so that later pixel access stays inside the view. Bytes after
    // the last pixel are left out of it.
    if (data.size() - at < size) return std::nullopt;
    return Pixmap{fields[0], fields[1], data.substr(at, size)};
}

std::string rendering_pattern(const fs::path& folder) {
    std::string pattern = platform::path_text(folder / "look-");
    // Ghostscript reads "%" in the output name as a format.
    std::string escaped;
    // Only the folder and prefix are escaped: "50%/look-" becomes "50%%/look-". The "%d" appended
    // afterwards must stay single, as Ghostscript puts the page number there.
    for (const char c : pattern) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped + "%d.ppm";
}

fs::path rendering(const fs::path& folder, std::size_t page) {
    return folder / ("look-" + std::to_string(page) + ".ppm");
}

}  // namespace

bool renderings_agree(std::string_view first, std::string_view second, int tolerance) {
    auto a = read_ppm(first);
    auto b = read_ppm(second);
    if (!a || !b || a->width != b->width || a->height != b->height) return false;
    const long width = a->width;
    const long height = a->height;
    const auto component = [](const Pixmap& map, long x, long y, int c) {
        return static_cast<int>(static_cast<unsigned char>(map.pixels[static_cast<std::size_t>((y * map.width + x) * 3 + c)]));
    };
    const auto same = [&](const Pixmap& p, long px, long py, const Pixmap& q, long qx, long qy) {
        for (int c = 0; c < 3; ++c) {
            // The limit itself still passes: with a tolerance of 4, components 100 and 104 are
            // alike, 100 and 105 are not.
            if (std::abs(component(p, px, py, c) - component(q, qx, qy, c)) > tolerance) return false;
        }
        return true;
    };
    // Whether the pixel of p has its like in q at the same place or one
    // pixel beside it.
    const auto found_near = [&](const Pixmap& p, const Pixmap& q, long x, long y) {
        for (long dy = -1; dy <= 1; ++dy) {
            for (long dx = -1; dx <= 1; ++dx) {
                const long qx = x + dx;
                const long qy = y + dy;
                if (qx < 0 || qy < 0 || qx >= width || qy >= height) continue;
                if (same(p, x, y, q, qx, qy)) return true;
            }
        }
        return false;
    };
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            if (same(*a, x, y, *b, x, y)) continue;
            // Both directions are needed. Where the first has white and the second a lone black
            // dot, the white finds its like beside the dot, but the black finds none in the first.
            // An edge moved by one pixel passes both ways.
            if (!found_near(*a, *b, x, y) || !found_near(*b, *a, x, y)) return false;
        }
    }
    return true;
}

Result<std::vector<bool>> pairs_look_alike(const Renderer& renderer, const std::string& pdf, std::size_t pairs) {
    const fs::path input = renderer.folder / "look.pdf";
    if (auto written = platform::write_whole_file(input, pdf); !written) return written.error();
    // One alpha bit for text and graphics means no anti-aliasing, so edges stay hard and do not
    // add blended colours to the comparison.
    std::vector<std::string> arguments = {"-q",
                                          "-dSAFER",
                                          "-dBATCH",
                                          "-dNOPAUSE",
                                          "-sDEVICE=ppmraw",
                                          "-r" + std::to_string(look_resolution),
                                          "-dTextAlphaBits=1",
                                          "-dGraphicsAlphaBits=1",
                                          // Viewers smooth images each in their own way; what
                                          // counts is what the images hold.
                                          "-dNOINTERPOLATE",
                                          "-sOutputFile=" + rendering_pattern(renderer.folder),
                                          input.native()};
    auto run = platform::run_process({renderer.program.string(), arguments, renderer.environment, renderer.time_limit});
    std::vector<bool> verdicts;
    if (run && run->succeeded()) {
        for (std::size_t pair = 0; pair < pairs; ++pair) {
            // Ghostscript numbers the pages from 1, so pair 0 is look-1 and look-2, pair 1 is
            // look-3 and look-4.
            auto before = platform::read_whole_file(rendering(renderer.folder, 2 * pair + 1));
            auto after = platform::read_whole_file(rendering(renderer.folder, 2 * pair + 2));
            // A rendering that cannot be read makes its pair count as different, not the whole
            // call fail.
            verdicts.push_back(before && after && renderings_agree(*before, *after, look_tolerance));
        }
    }
    // The files are removed before the errors are returned, so a failed run leaves none of these
    // behind either. The error code keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove(input, ignored);
    for (std::size_t page = 1; page <= 2 * pairs; ++page) fs::remove(rendering(renderer.folder, page), ignored);
    if (!run) return run.error();
    if (!run->succeeded()) return fail("Ghostscript konnte die Seiten nicht zum Vergleich darstellen");
    return verdicts;
}

}  // namespace kavelo::pdf
