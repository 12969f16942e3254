/*
 * Checks the wrappers around the operating system against the real thing: child processes are
 * really started, environment variables are set in the test process itself, and files live in a
 * TestFolder. Calls that can fail return a result that is tested first and read second, and a
 * failure carries the system's message and its code in one text. ScopedEnv limits each change of
 * the environment to a block, except in the downloads test, where a child process sets its own
 * variables and exits.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/env.hpp"
#include "platform/file_replace.hpp"
#include "platform/folders.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "scoped_env.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::TestFolder;
using ScopedEnv = kavelo::testing::ScopedEnvVar;

namespace {

// The script travels as a single argument after -c, so sh does all the parsing; the last braces
// leave the added environment empty.
platform::ProcessRequest shell(const std::string& script) { return {"sh", {"-c", script}, {}}; }

}  // namespace

TEST(OsError, MessageWithCode) {
    EXPECT_EQ(platform::os_error_text(ENOENT), "No such file or directory (os error 2)");
    // The overload for std::error_code must give the same form as the one for a raw errno:
    // permission_denied is EACCES, which is 13.
    EXPECT_EQ(platform::os_error_text(std::make_error_code(std::errc::permission_denied)),
              "Permission denied (os error 13)");
}

TEST(Environment, ConfiguredVariableMustBeSetValidAndNotBlank) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::string> expected;
    };
    // Blank includes Unicode spaces, so U+3000 and U+00A0 alone give nothing. The byte FF cannot
    // occur in UTF-8, and such a value is dropped whole instead of being repaired. Blanks around
    // real text stay, as the sixth case shows.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"  \t", std::nullopt},
        {"\u3000\u00A0", std::nullopt},
        {"/opt/gs\xFF", std::nullopt},
        {" /opt/gs/bin/gs ", " /opt/gs/bin/gs "},
        {"gs", "gs"},
    };
    for (const auto& c : cases) {
        ScopedEnv env("KAVELO_TEST_VARIABLE", c.value);
        EXPECT_EQ(platform::configured_env_var("KAVELO_TEST_VARIABLE"), c.expected) << c.value.value_or("(unset)");
    }
}

TEST(Process, CapturesBothOutputsAndTheExitCode) {
    auto result = platform::run_process(shell("printf out; printf err >&2; exit 3"));
    ASSERT_TRUE(result);
    // A nonzero exit code still counts as a run that took place: the result holds a value, and
    // succeeded() is what tells the difference.
    EXPECT_EQ(result->exit_code, 3);
    EXPECT_FALSE(result->succeeded());
    EXPECT_EQ(result->standard_output, "out");
    EXPECT_EQ(result->standard_error, "err");
}

// A caller that drained one pipe to its end before turning to the other would hang here: the child
// blocks on the full second pipe and never closes the first.
TEST(Process, LargeOutputOnBothStreamsDoesNotDeadlock) {
    // Each stream gets 4 MiB, far beyond a pipe's buffer, interleaved.
    auto result = platform::run_process(
        shell("i=0; while [ $i -lt 64 ]; do head -c 65536 /dev/zero; head -c 65536 /dev/zero >&2; i=$((i+1)); done"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded());
    // 64 rounds of 65536 bytes make 4194304, which is 4 << 20.
    EXPECT_EQ(result->standard_output.size(), 4u << 20);
    EXPECT_EQ(result->standard_error.size(), 4u << 20);
}

TEST(Process, StandardInputIsEmptyAndEnvironmentIsAdded) {
    // cat ends only when its input does, so an inherited terminal would hang the test, and any
    // bytes read would stand in front of the path.
    platform::ProcessRequest request = shell("cat; printf '%s' \"$PDF_PATH\"");
    // The value holds a blank, a semicolon and a command substitution, which must arrive as plain
    // text.
    request.extra_environment = {{"PDF_PATH", "/tmp/a b;$(x).pdf"}};
    auto result = platform::run_process(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standard_output, "/tmp/a b;$(x).pdf");
}

TEST(Process, NotStartedIsToldApartFromEndedWithAnError) {
    auto missing = platform::run_process({"kavelo-no-such-program", {}, {}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");

    TestFolder folder;
    const auto not_a_program = folder.write("plain.txt", "just text");
    auto not_executable = platform::run_process({not_a_program.string(), {}, {}});
    ASSERT_FALSE(not_executable);
    // The code itself is left open here; it is enough that the text carries one from the system.
    EXPECT_NE(not_executable.error().message.find("(os error"), std::string::npos);

    auto failing = platform::run_process({"false", {}, {}});
    // This program did start, so its exit code 1 arrives in a value and not as an error.
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->exit_code, 1);
}

TEST(Process, BareNamesAreSearchedOnThePathOnlyNeverInTheCurrentFolder) {
    TestFolder folder;
    const auto program = folder.write("kavelo-local-tool", "#!/bin/sh\necho local\n");
    // Without the execute bit the lookups below would fail because of the file and prove nothing
    // about the search.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());

    {
        // Empty and relative entries would name the current folder.
        ScopedEnv path("PATH", std::string("::.:/usr/bin:/bin:"));
        EXPECT_EQ(platform::resolve_program("kavelo-local-tool"), std::nullopt);
        EXPECT_FALSE(platform::run_process({"kavelo-local-tool", {}, {}}));
    }
    {
        // The same file runs once its folder is an absolute entry of PATH, so the refusals above
        // come from the search alone.
        ScopedEnv path("PATH", folder.path().string() + ":/usr/bin:/bin");
        auto result = platform::run_process({"kavelo-local-tool", {}, {}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->standard_output, "local\n");
    }
    std::filesystem::current_path(previous);
}

TEST(Folders, AppDataFolderFollowsXdgDataHome) {
    {
        ScopedEnv data("XDG_DATA_HOME", std::string("/srv/data"));
        EXPECT_EQ(*platform::app_data_dir("at.kavelo.kanzlei.app.v11"), "/srv/data/at.kavelo.kanzlei.app.v11");
    }
    {
        // Unset on purpose, since a value from the surrounding session would hide the fallback to
        // HOME.
        ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        ScopedEnv home("HOME", std::string("/home/notar"));
        EXPECT_EQ(*platform::app_data_dir("at.kavelo.kanzlei.app.v11"),
                  "/home/notar/.local/share/at.kavelo.kanzlei.app.v11");
    }
}

// GLib reads the user folders once per process, so each case runs in a
// child process of its own.
TEST(Folders, DownloadsFolderFromUserDirsElseHomeDownloadsMadeWhenMissing) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "config");
    folder.write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n");
    const std::string home = folder.path().string();

    // The child reports the comparison through its exit code, because a failed EXPECT inside it
    // would not reach the parent. Its setenv calls do not touch the parent either.
    EXPECT_EXIT(
        {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            std::exit(platform::downloads_dir() == std::filesystem::path(home + "/Herunterladen") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The folder "nowhere" does not exist, so there is no user-dirs.dirs to read and Downloads
    // under HOME is expected.
    EXPECT_EXIT(
        {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/nowhere").c_str(), 1);
            std::exit(platform::downloads_dir() == std::filesystem::path(home + "/Downloads") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // A fresh account has neither folder yet: both are made when asked for.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Herunterladen"));
    // The folders were made by the child processes and are still on disk for the parent to see.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Downloads"));
}

TEST(FileReplace, RenamesOverTheTargetOrReportsTheOsError) {
    TestFolder folder;
    const auto source = folder.write("new.json", "neu");
    const auto target = folder.write("settings.json", "alt");
    ASSERT_TRUE(platform::replace_file(source, target));
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "neu");
    // The source must be gone afterwards, which a copy over the target would not achieve.
    EXPECT_FALSE(std::filesystem::exists(source));

    auto missing = platform::replace_file(folder / "gone.json", target);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}
