/*
 * Finds font files for common office fonts on this machine and tells Ghostscript to use them for
 * the names PDFs give those fonts. A fixed table of families is matched against the files in the
 * font folders, giving entries of name and file. These entries become the text of a font map and
 * the list of folders Ghostscript must be allowed to read. office_font_arguments runs these steps
 * in order and returns the command-line arguments, or none when there is nothing to map or the map
 * cannot be written.
 */
#include "pdf/pdfa/office_fonts.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "lib/letter_case.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "platform/file_io.hpp"
#include "platform/folders.hpp"

namespace fs = std::filesystem;

namespace kavelo::pdf {

namespace {

// A family: the names PDFs give it, the PostScript name stem of its "MT"
// names (Arial-BoldMT) when it has them, and the candidate files of its
// regular, bold, italic and bold italic style.
struct Family {
    std::vector<std::string> names;
    // Empty for a family without such names; style_names then adds none.
    std::string mt_stem;
    // Indexed by style in the same order as the suffixes in style_names. Within a style, the
    // candidate listed first is preferred.
    std::array<std::vector<std::string>, 4> files;
};

const std::vector<Family>& families() {
    static const std::vector<Family> table = {
        {{"Calibri"},
         "",
         {{{"calibri.ttf", "Carlito-Regular.ttf"},
           {"calibrib.ttf", "Carlito-Bold.ttf"},
           {"calibrii.ttf", "Carlito-Italic.ttf"},
           {"calibriz.ttf", "Carlito-BoldItalic.ttf"}}}},
        // Windows keeps the regular Cambria in a collection (cambria.ttc)
        // that a font map cannot name.
        {{"Cambria"},
         "",
         {{{"Caladea-Regular.ttf"},
           {"cambriab.ttf", "Caladea-Bold.ttf"},
           {"cambriai.ttf", "Caladea-Italic.ttf"},
           {"cambriaz.ttf", "Caladea-BoldItalic.ttf"}}}},
        {{"Arial"},
         "Arial",
         {{{"arial.ttf", "LiberationSans-Regular.ttf"},
           {"arialbd.ttf", "LiberationSans-Bold.ttf"},
           {"ariali.ttf", "LiberationSans-Italic.ttf"},
           {"arialbi.ttf", "LiberationSans-BoldItalic.ttf"}}}},
        {{"ArialNarrow"},
         "ArialNarrow",
         {{{"arialn.ttf", "LiberationSansNarrow-Regular.ttf"},
           {"arialnb.ttf", "LiberationSansNarrow-Bold.ttf"},
           {"arialni.ttf", "LiberationSansNarrow-Italic.ttf"},
           {"arialnbi.ttf", "LiberationSansNarrow-BoldItalic.ttf"}}}},
        {{"TimesNewRoman", "TimesNewRomanPS"},
         "TimesNewRomanPS",
         {{{"times.ttf", "LiberationSerif-Regular.ttf"},
           {"timesbd.ttf", "LiberationSerif-Bold.ttf"},
           {"timesi.ttf", "LiberationSerif-Italic.ttf"},
           {"timesbi.ttf", "LiberationSerif-BoldItalic.ttf"}}}},
        {{"CourierNew", "CourierNewPS"},
         "CourierNewPS",
         {{{"cour.ttf", "LiberationMono-Regular.ttf"},
           {"courbd.ttf", "LiberationMono-Bold.ttf"},
           {"couri.ttf", "LiberationMono-Italic.ttf"},
           {"courbi.ttf", "LiberationMono-BoldItalic.ttf"}}}},
    };
    return table;
}

// The names of one style: "Calibri", "Calibri,Bold", "Calibri-Bold",
// "Arial-BoldMT" and so on.
std::vector<std::string> style_names(const Family& family, std::size_t style) {
    // The order must match Family::files, or a name would lead to the file of another style. The
    // empty entry is a placeholder, as style 0 is handled apart.
    static const std::array<const char*, 4> styles = {"", "Bold", "Italic", "BoldItalic"};
    std::vector<std::string> names;
    for (const std::string& name : family.names) {
        if (style == 0) {
            names.push_back(name);
        } else {
            names.push_back(name + "," + styles[style]);
            names.push_back(name + "-" + styles[style]);
        }
    }
    if (!family.mt_stem.empty()) {
        // Bold Times New Roman thus gets five names: "TimesNewRoman,Bold", "TimesNewRoman-Bold",
        // "TimesNewRomanPS,Bold", "TimesNewRomanPS-Bold" and "TimesNewRomanPS-BoldMT".
        names.push_back(style == 0 ? family.mt_stem + "MT" : family.mt_stem + "-" + styles[style] + "MT");
    }
    return names;
}

}  // namespace

std::vector<FontMapEntry> office_font_map(const std::vector<fs::path>& folders) {
    // Every file of the folders by its name in lower case; the first folder
    // that holds a name wins.
    std::map<std::string, fs::path> files;
    for (const fs::path& folder : folders) {
        const auto names = platform::folder_entry_names(folder);
        // A folder that cannot be listed is skipped; the others still count.
        if (!names) continue;
        // emplace leaves an existing key alone, which gives earlier folders precedence. The path
        // keeps the spelling found on disk, because a file system that tells case apart would not
        // find the lower-case name.
        for (const std::string& name : *names) files.emplace(ascii_lowercase(name), folder / name);
    }
    std::vector<FontMapEntry> entries;
    for (const Family& family : families()) {
        for (std::size_t style = 0; style < family.files.size(); ++style) {
            const fs::path* chosen = nullptr;
            for (const std::string& candidate : family.files[style]) {
                if (auto found = files.find(ascii_lowercase(candidate)); found != files.end()) {
                    std::error_code error;
                    // With an error code this returns false instead of throwing, so a folder or
                    // broken link with a font's name makes way for the next candidate.
                    if (fs::is_regular_file(found->second, error)) {
                        // The pointer stays valid because the map is not changed after it has been
                        // filled.
                        chosen = &found->second;
                        break;
                    }
                }
            }
            // A style without a file gets no entry, rather than the file of another style.
            if (chosen == nullptr) continue;
            for (const std::string& name : style_names(family, style)) entries.push_back({name, *chosen});
        }
    }
    return entries;
}

std::string fontmap_text(const std::vector<FontMapEntry>& entries) {
    std::string text;
    for (const FontMapEntry& entry : entries) {
        // One definition per line, such as "/Calibri,Bold (/fonts/Carlito-Bold.ttf) ;". The path
        // is a PostScript string, where a bare backslash or unbalanced parenthesis would change
        // its meaning.
        text += "/" + entry.name + " (" + escape_postscript_path(platform::path_text(entry.file)) + ") ;\n";
    }
    return text;
}

std::vector<fs::path> font_map_folders(const std::vector<FontMapEntry>& entries) {
    std::vector<fs::path> folders;
    for (const FontMapEntry& entry : entries) {
        const fs::path folder = entry.file.parent_path();
        // Many entries share a folder, so each is kept once, in order of first use.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

// The map is written into work_folder, so that folder must exist now and remain until Ghostscript
// has read the file.
std::vector<std::string> office_font_arguments(const fs::path& work_folder) {
    const std::vector<FontMapEntry> entries = office_font_map(platform::font_dirs());
    if (entries.empty()) return {};
    const fs::path map = work_folder / "Fontmap.office";
    if (!platform::write_whole_file(map, fontmap_text(entries))) return {};
    // "Fontmap" is Ghostscript's own map, found on its search path; the
    // office map comes after it, so that its names count.
    std::vector<std::string> arguments = {"-sFONTMAP=Fontmap" + std::string(1, platform::path_list_separator()) +
                                          platform::path_text(map)};
    for (const fs::path& folder : font_map_folders(entries)) {
        // Joining an empty name adds the trailing separator, by which Ghostscript takes the path
        // as a folder whose files may be read, not as one file.
        arguments.push_back("--permit-file-read=" + platform::path_text(folder / ""));
    }
    return arguments;
}

}  // namespace kavelo::pdf
