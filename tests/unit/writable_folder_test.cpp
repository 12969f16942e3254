/*
 * Checks that a chosen folder is accepted only if it exists, is a directory and can be written to,
 * and that each refusal carries its exact German message. Success and failure are both turned into
 * one string for comparison. Afterwards the folder is searched for leftover probe files, since the
 * check must leave nothing behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/writable_folder.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::TestFolder;

namespace {

std::string check(const std::string& path) {
    auto result = check_writable_folder(path);
    return result ? "ok" : result.error().message;
}

// Looks at the direct children only. Searching backwards from position 0 can match only at the
// start, which makes rfind a prefix test; the varying rest of the name is ignored.
bool has_test_file(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".notariats-app-write-test-", 0) == 0) return true;
    }
    return false;
}

}  // namespace

TEST(WritableFolder, ChecksExistenceKindAndWriting) {
    TestFolder folder;
    folder.write("datei.pdf", "%PDF");
    std::filesystem::create_directory(folder / " Leerzeichen ");
    // The link points back to the folder that contains it, so accepting it shows that links are
    // followed to their target.
    std::filesystem::create_symlink(folder.path(), folder / "verweis");

    EXPECT_EQ(check(""), "Der ausgewählte Ordner existiert nicht.");
    EXPECT_EQ(check((folder / "fehlt").string()), "Der ausgewählte Ordner existiert nicht.");
    EXPECT_EQ(check((folder / "datei.pdf").string()), "Der ausgewählte Pfad ist kein Ordner.");
    EXPECT_EQ(check(folder.path().string()), "ok");
    EXPECT_EQ(check(folder.path().string() + "/"), "ok");
    EXPECT_EQ(check((folder / "verweis").string()), "ok");
    // Paths are used exactly as given: the blanks belong to the name.
    EXPECT_EQ(check((folder / " Leerzeichen ").string()), "ok");
    EXPECT_EQ(check((folder / "Leerzeichen").string()), "Der ausgewählte Ordner existiert nicht.");
    EXPECT_EQ(check((folder / " Leerzeichen").string()), "Der ausgewählte Ordner existiert nicht.");

    EXPECT_FALSE(has_test_file(folder.path()));
    EXPECT_FALSE(has_test_file(folder / " Leerzeichen "));
}

// Root ignores permission bits, so the check runs in a child process that
// has given up root for the "nobody" user.
TEST(WritableFolder, ReadOnlyFolderIsNotWritable) {
    // Everyone keeps read and execute rights, so the folder can still be found and entered and
    // only writing fails.
    TestFolder folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    const std::string path = folder.path().string();
    // The group is given up before the user, because a process that is no longer root may not
    // change its group. Exit code 3 marks a failed change of user and 1 a wrong message, so both
    // differ from the expected 0. A test run without root skips the change and is stopped by the
    // owner's missing write permission.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
            const std::string text = check(path);
            // The folder and the cause in German, the system's words last.
            std::exit(text == "Der Ordner ist nicht beschreibbar: " + path +
                                  " (keine Schreibberechtigung für diesen Ordner) – Technische Angabe: Permission "
                                  "denied (os error 13)"
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(has_test_file(folder.path()));
}
