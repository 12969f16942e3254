// Ghostscript discovery and its status sentence.
//
// Linux side: the console program is "gs", found on the search path; there
// are no fixed installation folders. The folder walk itself is the same and
// serves the colour-profile search of the PDF/A-1b conversion too.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace kavelo {

inline constexpr const char* ghostscript_not_found_text =
    "PDF/A-1b-Konvertierung benötigt Ghostscript. Bitte Ghostscript installieren oder den Pfad über "
    "KAVELO_GHOSTSCRIPT setzen.";

inline constexpr const char* ghostscript_missing_status =
    "Ghostscript nicht gefunden - PDF/A-1b-Konvertierung ist erst nach der Installation verfügbar.";

// Where Ghostscript is looked for: bare program names tried on the search
// path, then the program names sought in the installation folders.
struct GhostscriptSearch {
    std::vector<std::string> program_names;
    std::vector<std::filesystem::path> install_folders;
    int depth_budget = 5;
};

// The platform's search: on Linux the program name "gs" and no folders
// (on Windows "gswin64c.exe", "gswin32c.exe" and the two Program Files gs
// folders).
const GhostscriptSearch& platform_ghostscript_search();

// The candidates in probing order, before de-duplication: KAVELO_GHOSTSCRIPT
// (when set, valid and not blank; untrimmed), the bare names, then the
// folder walks.
std::vector<std::filesystem::path> ghostscript_candidates(const GhostscriptSearch& search);

// The first candidate that can be started with "--version" (exit code and
// output do not matter), else ghostscript_not_found_text.
Result<std::filesystem::path> find_ghostscript(const GhostscriptSearch& search);
Result<std::filesystem::path> find_ghostscript();

// find_ghostscript once per program run: the program found is kept and
// answered again, without a probe, as long as the search, KAVELO_GHOSTSCRIPT
// and PATH stay the same. A failed search is not kept. Safe to call from
// several threads.
Result<std::filesystem::path> find_ghostscript_kept(const GhostscriptSearch& search);

// Forgets the kept program (after it could not be started), so that the next
// find_ghostscript_kept probes again.
void forget_kept_ghostscript();

// Appends every file below folder whose name equals one of names, ASCII case
// ignored, depth first in listing order; budget 1 looks only into folder
// itself. Links are followed. Reports nothing.
void find_files_recursive(const std::filesystem::path& folder, int budget, std::span<const std::string> names,
                          std::vector<std::filesystem::path>& found);

// The paths in order, each only at its first occurrence; paths are compared
// component by component (repeated separators do not matter). On Linux only
// "/" separates components: a backslash is a file-name character here.
std::vector<std::filesystem::path> dedupe_paths(const std::vector<std::filesystem::path>& paths);

// "Ghostscript gefunden: v{version} ({path})", "Version unbekannt" in place
// of v{version} when the second "--version" run fails or prints nothing on
// standard output, or ghostscript_missing_status.
std::string ghostscript_status(const GhostscriptSearch& search);
std::string ghostscript_status();

}  // namespace kavelo
