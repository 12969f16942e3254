// Fonts for the fonts that office PDFs name without embedding them. Where
// Ghostscript has no font of that name, it substitutes one of its own; when
// that one's widths differ, it leaves PDF/A and writes an ordinary PDF. Given
// the font itself (the office's own Calibri on Windows) or one with the same
// widths (Debian's Carlito for Calibri, Caladea for Cambria, Liberation Sans,
// Serif, Mono and Sans Narrow for Arial, Times New Roman, Courier New and
// Arial Narrow), the result stays PDF/A and keeps the look of the page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kavelo::pdf {

// One font name as PDFs write it ("Calibri,Bold", "Arial-BoldMT") and the
// font file that Ghostscript is given for it.
struct FontMapEntry {
    std::string name;
    std::filesystem::path file;
};

// For every name of the office families Calibri, Cambria, Arial, Arial
// Narrow, Times New Roman and Courier New in their four styles, as Word,
// PowerPoint, Visio and LibreOffice write them, the first of its candidate
// files (the family's own file first, then the metric-compatible one) that
// lies in one of the folders; file names are compared without regard to
// case. Names without such a file are left out.
std::vector<FontMapEntry> office_font_map(const std::vector<std::filesystem::path>& folders);

// The entries as a Ghostscript font map: one "/Name (file) ;" line each.
std::string fontmap_text(const std::vector<FontMapEntry>& entries);

// The folders of the entries' files, each once, in order.
std::vector<std::filesystem::path> font_map_folders(const std::vector<FontMapEntry>& entries);

// Writes the font map of the platform's font folders (platform::font_dirs)
// into the work folder and answers the Ghostscript arguments that add it to
// Ghostscript's own map and let Ghostscript read the fonts; none when no
// such font is there or the map cannot be written (Ghostscript then
// substitutes as before, and a substitute with other widths fails the
// conversion).
std::vector<std::string> office_font_arguments(const std::filesystem::path& work_folder);

}  // namespace kavelo::pdf
