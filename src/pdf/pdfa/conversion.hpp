// PDF/A-1b conversion of a finished PDF file in place, through Ghostscript.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ghostscript.hpp"
#include "lib/result.hpp"
#include "pdf/pdfa/parallel.hpp"

namespace kavelo {

// Converts the file at target; answers target when the file there is now
// the PDF/A-1b version, else a German error text. Nothing touches the target
// before the converted file replaces it. Ghostscript is the one found first
// in this program run (found again when it cannot be started); a file with
// many pages is converted in page ranges on all cores and joined again
// (pdf/pdfa/parallel.hpp).
Result<std::filesystem::path> convert_to_pdfa(const std::filesystem::path& target);

// Where the sRGB colour profile is sought after KAVELO_DEFAULT_RGB_ICC: the
// folder walks (names "default_rgb.icc", "srgb.icc", ASCII case ignored),
// then fixed files. On Linux /usr/share/ghostscript and /usr/share/color/icc
// with budget 6 and no fixed files (on Windows the two Program Files gs
// folders and the two sRGB files of the Windows colour folder).
struct ColourProfileSearch {
    std::vector<std::filesystem::path> folders;
    int depth_budget = 6;
    std::vector<std::filesystem::path> fixed_files;
};

const ColourProfileSearch& platform_colour_profile_search();

// The first candidate that exists and is a file (links followed).
std::optional<std::filesystem::path> find_colour_profile(const ColourProfileSearch& search);

// The same conversion with another Ghostscript and profile search (tests),
// and with a policy of its own for the parallel conversion (benchmarks).
Result<std::filesystem::path> convert_to_pdfa(const std::filesystem::path& target, const GhostscriptSearch& ghostscript,
                                              const ColourProfileSearch& profiles);
Result<std::filesystem::path> convert_to_pdfa(const std::filesystem::path& target, const GhostscriptSearch& ghostscript,
                                              const ColourProfileSearch& profiles,
                                              const pdf::ConversionPolicy& policy);

// The profile path for a PostScript string: on Linux every "\" becomes "\\"
// (a backslash is a file-name character here; Windows turns it into "/"),
// then "(" becomes "\(" and ")" becomes "\)".
std::string escape_postscript_path(std::string_view path);

// The 20 lines of pdfa_def.ps with the escaped profile path.
std::string pdfa_definition(std::string_view escaped_profile_path);

// ".{stem}-pdfa-{uuid}.pdf" in the target's folder ("output" for a missing
// or non-UTF-8 stem).
std::filesystem::path pdfa_temporary_output(const std::filesystem::path& target, const std::string& uuid);

// The 21 Ghostscript arguments, the last one the file to convert (the
// prepared copy of the target); every "%" of the output path is doubled so
// that Ghostscript does not read it as a page-number format. The font
// arguments (pdf/pdfa/office_fonts.hpp) follow the profile's permission.
std::vector<std::string> pdfa_ghostscript_arguments(const std::filesystem::path& profile,
                                                    const std::filesystem::path& temporary_output,
                                                    const std::filesystem::path& definition_file,
                                                    const std::filesystem::path& target,
                                                    const std::vector<std::string>& font_arguments = {});

}  // namespace kavelo
