/*
 * Finds a Ghostscript program by starting candidates with "--version" and taking the first that
 * runs. Candidates come from the environment variable, the bare program names and the folder
 * walks, in that order, and are de-duplicated before probing. find_ghostscript_kept puts a
 * mutex-guarded memory in front of this search, valid while its inputs stay equal, until
 * forget_kept_ghostscript empties it. ghostscript_status bypasses that memory and searches afresh
 * each time.
 */
#include "lib/ghostscript.hpp"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "lib/letter_case.hpp"
#include "lib/utf8.hpp"
#include "lib/whitespace.hpp"
#include "platform/env.hpp"
#include "platform/folders.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace kavelo {

namespace {

// How long the "--version" probe may take.
constexpr std::chrono::seconds probe_time_limit{10};

// A probe that runs out of time still counts as started.
Result<platform::ProcessOutput> run_version(const fs::path& program) {
    return platform::run_process({program.string(), {"--version"}, {}, probe_time_limit});
}

// The components of a path: a leading root marker, then the non-empty parts
// between separators.
std::vector<std::string> path_components(const std::string& text) {
    std::vector<std::string> parts;
    if (!text.empty() && text.front() == '/') parts.emplace_back("/");
    std::size_t start = 0;
    // Allows start to equal the size, which happens after a trailing slash; the length is then 0
    // and nothing is added. "/usr//bin/" gives "/", "usr", "bin", the same as "/usr/bin".
    while (start <= text.size()) {
        const auto end = text.find('/', start);
        const auto length = (end == std::string::npos ? text.size() : end) - start;
        if (length > 0) parts.push_back(text.substr(start, length));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

const GhostscriptSearch& platform_ghostscript_search() {
    // With no installation folders there is no walk, so the depth of 5 has no effect in this
    // search.
    static const GhostscriptSearch search{{"gs"}, {}, 5};
    return search;
}

std::vector<fs::path> ghostscript_candidates(const GhostscriptSearch& search) {
    std::vector<fs::path> candidates;
    if (auto configured = platform::configured_env_var("KAVELO_GHOSTSCRIPT")) candidates.emplace_back(*configured);
    for (const std::string& name : search.program_names) candidates.emplace_back(name);
    for (const fs::path& folder : search.install_folders) {
        find_files_recursive(folder, search.depth_budget, search.program_names, candidates);
    }
    return candidates;
}

Result<fs::path> find_ghostscript(const GhostscriptSearch& search) {
    // Duplicates are dropped first because each probe starts a process and may wait for the full
    // time limit.
    for (const fs::path& candidate : dedupe_paths(ghostscript_candidates(search))) {
        if (run_version(candidate)) return candidate;
    }
    return fail(ghostscript_not_found_text);
}

Result<fs::path> find_ghostscript() { return find_ghostscript(platform_ghostscript_search()); }

namespace {

// What a kept program was found for: the search and the two environment
// variables that change its candidates.
struct KeptSearch {
    std::vector<std::string> program_names;
    std::vector<fs::path> install_folders;
    int depth_budget = 0;
    std::optional<std::string> configured;
    std::optional<std::string> search_path;
    // The defaulted comparison covers each field, so an input added to this struct takes part in
    // the check without further code.
    bool operator==(const KeptSearch&) const = default;
};

KeptSearch kept_search_for(const GhostscriptSearch& search) {
    const char* path = std::getenv("PATH");
    // An unset PATH is kept as nullopt and so differs from one that is set but empty.
    return {search.program_names, search.install_folders, search.depth_budget,
            platform::configured_env_var("KAVELO_GHOSTSCRIPT"),
            path != nullptr ? std::optional<std::string>(path) : std::nullopt};
}

struct KeptGhostscript {
    std::mutex mutex;
    std::optional<KeptSearch> search;
    fs::path program;
};

KeptGhostscript& kept_ghostscript() {
    static KeptGhostscript kept;
    return kept;
}

}  // namespace

Result<fs::path> find_ghostscript_kept(const GhostscriptSearch& search) {
    KeptSearch wanted = kept_search_for(search);
    KeptGhostscript& kept = kept_ghostscript();
    // Held during the probing as well: threads that ask at the same time wait, then get the
    // program the first one found instead of starting probes of their own.
    std::lock_guard lock(kept.mutex);
    if (kept.search && *kept.search == wanted) return kept.program;
    auto found = find_ghostscript(search);
    // A failure leaves the earlier entry in place, which still answers for the search it was
    // stored with.
    if (!found) return found;
    kept.search = std::move(wanted);
    kept.program = *found;
    return found;
}

void forget_kept_ghostscript() {
    KeptGhostscript& kept = kept_ghostscript();
    std::lock_guard lock(kept.mutex);
    // Clearing the search is what forces the next probe, since the kept program is only returned
    // when a search is present and equal.
    kept.search.reset();
    kept.program.clear();
}

void find_files_recursive(const fs::path& folder, int budget, std::span<const std::string> names,
                          std::vector<fs::path>& found) {
    // The budget falls by one per level: 2 covers the folder and its direct subfolders. It also
    // ends the walk when followed links form a circle.
    if (budget <= 0) return;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    const auto entries = platform::folder_entry_names(folder);
    if (!entries) return;
    for (const std::string& entry : *entries) {
        const fs::path path = folder / entry;
        std::error_code status_error;
        const fs::file_status status = fs::status(path, status_error);
        if (status_error && !fs::status_known(status)) continue;  // an entry that cannot be read
        if (fs::is_regular_file(status)) {
            // Skips only files whose names are not valid UTF-8; a folder with such a name is still
            // entered.
            if (!is_valid_utf8(entry)) continue;
            for (const std::string& wanted : names) {
                if (ascii_equal_ignore_case(entry, wanted)) {
                    found.push_back(path);
                    // Stops at the first match, so a file that fits two names differing only in
                    // case is added once.
                    break;
                }
            }
        } else if (fs::is_directory(status)) {
            find_files_recursive(path, budget - 1, names, found);
        }
    }
}

std::vector<fs::path> dedupe_paths(const std::vector<fs::path>& paths) {
    std::vector<fs::path> kept;
    std::vector<std::vector<std::string>> kept_components;
    for (const fs::path& path : paths) {
        // Comparison is purely textual: "/usr//bin/gs" equals "/usr/bin/gs", but "./gs" and "gs"
        // stay separate, as do a link and its target. The first spelling met is the one kept.
        auto components = path_components(path.native());
        bool seen = false;
        for (const auto& other : kept_components) {
            if (other == components) {
                seen = true;
                break;
            }
        }
        if (seen) continue;
        kept.push_back(path);
        kept_components.push_back(std::move(components));
    }
    return kept;
}

std::string ghostscript_status(const GhostscriptSearch& search) {
    const auto program = find_ghostscript(search);
    if (!program) return ghostscript_missing_status;
    std::string version = "Version unbekannt";
    // Stricter than the search: a program that starts but exits with an error counts as found, yet
    // its version stays "Version unbekannt".
    if (const auto run = run_version(*program); run && run->succeeded()) {
        // Standard output is trimmed because it normally ends in a line break: "10.02.1" and a
        // newline become "v10.02.1".
        const std::string text(trim(decode_utf8_lossy(run->standard_output)));
        if (!text.empty()) version = "v" + text;
    }
    return "Ghostscript gefunden: " + version + " (" + platform::path_text(*program) + ")";
}

std::string ghostscript_status() { return ghostscript_status(platform_ghostscript_search()); }

}  // namespace kavelo
