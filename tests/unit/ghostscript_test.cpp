/*
 * Exercises the search for a Ghostscript program and the status text built from it. Candidates
 * come in a fixed order: the KAVELO_GHOSTSCRIPT variable, then bare names for the search path,
 * then hits from a depth-limited walk through install folders. Duplicates are removed, and the
 * first candidate that can be started wins, even if it fails or hangs when asked for its version.
 * The tests steer this through environment variables, which are shared by the whole process and
 * therefore set in narrow scopes, and through small scripts in temporary folders. Some cases
 * expect a real gs on the search path.
 */
#include "lib/ghostscript.hpp"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "lib/json_record.hpp"
#include "lib/system_status_command.hpp"
#include "scoped_env.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::ScopedEnvVar;
using kavelo::testing::TestFolder;
using kavelo::testing::write_script;
namespace fs = std::filesystem;

namespace {

// Passed to the walk on any platform, since it compares names only and never starts what it finds.
const std::vector<std::string> windows_names = {"gswin64c.exe", "gswin32c.exe"};

// Creates missing parent folders first, because ofstream does not. The result is an ordinary file
// without execute permission: enough for the walk, but not something that can be started.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The whole file name has to match, so the ".bak" file is left out. Hits keep the spelling found
// on disk, not the one from the name list.
TEST(FindFilesRecursive, NamesIgnoreAsciiCaseOnly) {
    TestFolder root;
    touch(root / "gs10.05.0/bin/GSWIN64C.EXE");
    touch(root / "gs10.05.0/bin/gswin32c.exe");
    touch(root / "gs10.05.0/bin/gswin64c.exe.bak");
    touch(root / "gs10.05.0/bin/gswın64c.exe");  // dotless i: not an ASCII case variant
    std::vector<fs::path> found;
    find_files_recursive(root.path(), 5, windows_names, found);
    EXPECT_THAT(found, ::testing::UnorderedElementsAre(root / "gs10.05.0/bin/GSWIN64C.EXE",
                                                       root / "gs10.05.0/bin/gswin32c.exe"));
}

// The start folder itself uses up one level. With 5 the walk lists the root, a, b, c and d;
// listing e would need a sixth.
TEST(FindFilesRecursive, DepthBudget) {
    TestFolder root;
    touch(root / "gswin64c.exe");
    touch(root / "a/b/c/d/gswin64c.exe");    // four levels below: found with 5
    touch(root / "a/b/c/d/e/gswin64c.exe");  // five levels below: not found
    std::vector<fs::path> found;
    find_files_recursive(root.path(), 5, windows_names, found);
    EXPECT_THAT(found, ::testing::UnorderedElementsAre(root / "gswin64c.exe", root / "a/b/c/d/gswin64c.exe"));

    found.clear();
    // A budget of 1 covers just the files directly in the start folder, and 0 does not even list
    // that.
    find_files_recursive(root.path(), 1, windows_names, found);
    EXPECT_THAT(found, ::testing::ElementsAre(root / "gswin64c.exe"));

    found.clear();
    find_files_recursive(root.path(), 0, windows_names, found);
    EXPECT_TRUE(found.empty());
}

TEST(FindFilesRecursive, MissingFolderAndFileFolderAddNothingAndLinksAreFollowed) {
    TestFolder root;
    // Filled beforehand to show that the walk appends to the caller's vector. This is what lets
    // several folders be collected in one list, and why the tests clear it between runs.
    std::vector<fs::path> found{"vorher"};
    find_files_recursive(root / "fehlt", 5, windows_names, found);
    touch(root / "datei");
    find_files_recursive(root / "datei", 5, windows_names, found);
    EXPECT_THAT(found, ::testing::ElementsAre("vorher"));

    TestFolder other;
    touch(other / "bin/gswin64c.exe");
    // The hit is reported under the name of the link, not under the folder it points to.
    fs::create_directory_symlink(other.path(), root / "verweis");
    found.clear();
    find_files_recursive(root.path(), 5, windows_names, found);
    EXPECT_THAT(found, ::testing::ElementsAre(root / "verweis/bin/gswin64c.exe"));
}

// The expected list is built with the same directory_iterator, because the order of a listing is
// up to the file system. What is fixed is that one version folder is finished before the next
// begins, and that the order of the names asked for plays no part.
TEST(FindFilesRecursive, DepthFirstInListingOrder) {
    TestFolder root;
    touch(root / "gs10.05.0/bin/gswin64c.exe");
    touch(root / "gs9.56.1/bin/gswin64c.exe");
    touch(root / "gs9.56.1/bin/gswin32c.exe");
    std::vector<fs::path> expected;
    for (const auto& entry : fs::directory_iterator(root.path())) {
        std::vector<fs::path> inner;
        for (const auto& file : fs::directory_iterator(entry.path() / "bin")) inner.push_back(file.path());
        expected.insert(expected.end(), inner.begin(), inner.end());
    }
    std::vector<fs::path> found;
    find_files_recursive(root.path(), 5, windows_names, found);
    EXPECT_EQ(found, expected);
}

// Nine paths shrink to six. A doubled slash and a trailing slash make no difference, although
// fs::path itself treats a trailing slash as an extra empty component, so its plain comparison
// would keep "/opt/gs/bin/gs/". Letter case counts, a relative path is not resolved, and a
// backslash is an ordinary character here.
TEST(DedupePaths, FirstOccurrenceComponentWise) {
    const std::vector<fs::path> paths = {"/opt/gs/bin/gs", "gs", "/opt//gs/bin/gs", "/opt/gs/bin/gs/", "gs",
                                         "/opt/gs/bin/GS", "opt/gs/bin/gs", "a\\b", "a/b"};
    EXPECT_EQ(dedupe_paths(paths),
              (std::vector<fs::path>{"/opt/gs/bin/gs", "gs", "/opt/gs/bin/GS", "opt/gs/bin/gs", "a\\b", "a/b"}));
    EXPECT_TRUE(dedupe_paths({}).empty());
}

TEST(FindGhostscript, CandidatesWithBlankAndLeadingBlankVariable) {
    TestFolder install;
    touch(install / "10.0/bin/gs");
    // The parts are the bare names to try, the folders to walk and the depth budget for that walk.
    const GhostscriptSearch search{{"gs"}, {install.path()}, 5};
    {
        // A variable of nothing but blanks counts as not set; otherwise a useless path would head
        // the list.
        ScopedEnvVar env("KAVELO_GHOSTSCRIPT", " \t ");
        EXPECT_EQ(ghostscript_candidates(search), (std::vector<fs::path>{"gs", install / "10.0/bin/gs"}));
    }
    {
        ScopedEnvVar env("KAVELO_GHOSTSCRIPT", std::nullopt);
        EXPECT_EQ(ghostscript_candidates(search), (std::vector<fs::path>{"gs", install / "10.0/bin/gs"}));
    }
    {
        // Not started (no such program): the probes go on with "gs".
        const std::string leading_blank = " " + (install / "10.0/bin/gs").string();
        // Blanks around a real value are not trimmed. With one in front, the path no longer starts
        // with a slash and so becomes a relative path to nothing.
        ScopedEnvVar env("KAVELO_GHOSTSCRIPT", leading_blank);
        EXPECT_EQ(ghostscript_candidates(search).front(), fs::path(leading_blank));
        auto found = find_ghostscript(search);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, fs::path("gs"));
    }
}

// Being startable is what counts, not the exit code: the search stops at this script and does not
// move on to another program. Only the status shows that the version could not be read.
TEST(FindGhostscript, ProgramFailingOnVersionIsStillTheResult) {
    TestFolder folder;
    const auto program = folder / "gs-fails";
    write_script(program, "echo 'Fehler' >&2\nexit 1\n");
    ScopedEnvVar env("KAVELO_GHOSTSCRIPT", program.string());
    auto found = find_ghostscript(platform_ghostscript_search());
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, program);
    EXPECT_EQ(ghostscript_status(), "Ghostscript gefunden: Version unbekannt (" + program.string() + ")");
}

// Only standard output is taken as the version. The third script prints blanks before and empty
// lines after the number, and the status has to show it without them.
TEST(FindGhostscript, VersionOnlyOnStandardErrorOrNothingIsUnknown) {
    TestFolder folder;
    const auto stderr_only = folder / "gs-stderr";
    write_script(stderr_only, "echo 10.05.0 >&2\n");
    const auto silent = folder / "gs-silent";
    write_script(silent, "exit 0\n");
    const auto talkative = folder / "gs-talks";
    write_script(talkative, "printf '  10.05.0 \\n\\n'\n");
    const auto not_a_program = folder / "kein-programm";
    std::ofstream(not_a_program) << "text";
    {
        ScopedEnvVar env("KAVELO_GHOSTSCRIPT", stderr_only.string());
        EXPECT_EQ(ghostscript_status(), "Ghostscript gefunden: Version unbekannt (" + stderr_only.string() + ")");
    }
    {
        ScopedEnvVar env("KAVELO_GHOSTSCRIPT", silent.string());
        EXPECT_EQ(ghostscript_status(), "Ghostscript gefunden: Version unbekannt (" + silent.string() + ")");
    }
    {
        ScopedEnvVar env("KAVELO_GHOSTSCRIPT", talkative.string());
        EXPECT_EQ(ghostscript_status(), "Ghostscript gefunden: v10.05.0 (" + talkative.string() + ")");
    }
    {
        // A file that is not a program is passed over.
        ScopedEnvVar env("KAVELO_GHOSTSCRIPT", not_a_program.string());
        auto found = find_ghostscript();
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, fs::path("gs"));
    }
}

// The two scripts report different versions, so the status text tells which one ran. A program
// found by its bare name is also shown by that name, without a folder.
TEST(FindGhostscript, BareNameOnSearchPathWinsOverFolderSearch) {
    TestFolder bin, install;
    write_script(bin / "fakegs", "echo 1.0\n");
    write_script(install / "v1/bin/fakegs", "echo 2.0\n");
    ScopedEnvVar path("PATH", bin.path().string() + ":/usr/bin:/bin");
    ScopedEnvVar env("KAVELO_GHOSTSCRIPT", std::nullopt);
    const GhostscriptSearch search{{"fakegs"}, {install.path()}, 5};
    EXPECT_EQ(ghostscript_status(search), "Ghostscript gefunden: v1.0 (fakegs)");

    // Without it on the search path, the folder search finds it.
    ScopedEnvVar empty_path("PATH", "/nonexistent");
    // The bare name still comes first among the candidates but can no longer be started, so the
    // hit from the folder walk takes over.
    EXPECT_EQ(ghostscript_status(search), "Ghostscript gefunden: v2.0 (" + (install / "v1/bin/fakegs").string() + ")");
}

// The variable and the folder walk lead to the same script, spelled with and without a doubled
// slash. Three candidates thus become two, and the earlier spelling is kept.
TEST(FindGhostscript, SameProgramListedTwiceIsProbedOnce) {
    TestFolder folder, install;
    const auto log = folder / "log";
    write_script(install / "bin/fakegs", "echo run >> '" + log.string() + "'\n");
    ScopedEnvVar path("PATH", "/nonexistent");
    ScopedEnvVar env("KAVELO_GHOSTSCRIPT", (install.path().string() + "//bin/fakegs"));
    const GhostscriptSearch search{{"fakegs"}, {install.path()}, 5};
    const auto candidates = dedupe_paths(ghostscript_candidates(search));
    EXPECT_EQ(candidates, (std::vector<fs::path>{install.path().string() + "//bin/fakegs", "fakegs"}));
    ASSERT_TRUE(find_ghostscript(search));
    // The script adds a line on each start. A single line shows that find_ghostscript started it
    // once, and that listing the candidates before did not start it at all.
    EXPECT_EQ(read_text(log), "run\n");
}

// The search path leads to an empty folder and the variable is unset. The search then returns an
// error with advice for the user.
TEST(FindGhostscript, NothingFound) {
    TestFolder empty;
    ScopedEnvVar path("PATH", empty.path().string());
    ScopedEnvVar env("KAVELO_GHOSTSCRIPT", std::nullopt);
    auto found = find_ghostscript();
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message,
              "PDF/A-1b-Konvertierung benötigt Ghostscript. Bitte Ghostscript installieren oder den Pfad über "
              "KAVELO_GHOSTSCRIPT setzen.");
    // For the status command a missing Ghostscript is no failure: it succeeds and carries the news
    // as text.
    EXPECT_EQ(json::to_compact_text(json::write(get_system_status().value())),
              "{\"pdfAStatus\":\"Ghostscript nicht gefunden - PDF/A-1b-Konvertierung ist erst nach der Installation "
              "verfügbar.\"}");
}

// Needs an installed Ghostscript. The pattern has to match the whole text, as in "Ghostscript
// gefunden: v10.05.0 (gs)", so neither extra output nor a full path may slip in.
TEST(FindGhostscript, RealGhostscriptOnTheSearchPath) {
    ScopedEnvVar env("KAVELO_GHOSTSCRIPT", std::nullopt);
    EXPECT_THAT(ghostscript_status(), ::testing::MatchesRegex("Ghostscript gefunden: v[0-9]+\\.[0-9.]+ \\(gs\\)"));
}

#ifdef KAVELO_TEST_HOOKS
// A program that hangs on "--version" could be started, so it is the result;
// the probe ends it at its time limit (shortened here), and the status has
// no version.
TEST(FindGhostscript, AProbeThatHangsIsEndedAndStillCounts) {
    TestFolder folder;
    const auto program = folder / "gs-hangs";
    // The number is printed before the hang, yet must not be used: output of a probe that was cut
    // off does not count as a version.
    write_script(program, "echo 10.0\nsleep 30\n");
    ScopedEnvVar env("KAVELO_GHOSTSCRIPT", program.string());
    ScopedEnvVar limit("KAVELO_TEST_PROCESS_TIME_LIMIT_MS", "300");
    const auto started = std::chrono::steady_clock::now();
    auto found = find_ghostscript(platform_ghostscript_search());
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, program);
    EXPECT_EQ(ghostscript_status(), "Ghostscript gefunden: Version unbekannt (" + program.string() + ")");
    // The bound lies far above the shortened limit, to allow for slow machines, but well below the
    // 30 seconds that waiting for even one script would take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}
#endif

// Entries that cannot be examined (a link loop, a link to nowhere, a folder
// that may not be entered) are skipped and the walk goes on.
TEST(FindFilesRecursive, EntriesThatCannotBeReadAreSkipped) {
    TestFolder folder;
    const fs::path root = folder / "gs";
    fs::create_directories(root);
    // A link that points to itself; following it ends in an error instead of a folder.
    fs::create_symlink("a-schleife", root / "a-schleife");
    fs::create_symlink("fehlt", root / "b-nirgends");
    // The file has to be created before the folder is locked below. It must not appear in the
    // result, while z-bin shows that the walk continues elsewhere.
    touch(root / "m-gesperrt" / "gswin64c.exe");
    touch(root / "z-bin" / "gswin32c.exe");
    touch(root / "gswin64c.exe");
    fs::permissions(root / "m-gesperrt", fs::perms::none);
    // As root every folder could be entered: the walk runs as nobody.
    fs::permissions(folder.path(), fs::perms::all);
    fs::permissions(root, fs::perms::all);
    // Runs in a child process, because giving up root cannot be undone and would affect later
    // tests. The group is changed before the user, since afterwards the right to do so is gone.
    // Exit code 3 means the change of user failed, 4 that the list was wrong, and 0 that exactly
    // the two reachable files were found. The hits are sorted first, as the listing order is not
    // fixed.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
            std::vector<fs::path> found;
            find_files_recursive(root, 5, windows_names, found);
            std::sort(found.begin(), found.end());
            std::vector<fs::path> expected;
            expected.push_back(root / "gswin64c.exe");
            expected.push_back(root / "z-bin" / "gswin32c.exe");
            std::exit(found == expected ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    // Opened again so that the folder can be entered and emptied when the test is over.
    fs::permissions(root / "m-gesperrt", fs::perms::owner_all);
}
