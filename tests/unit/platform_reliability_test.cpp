// The platform layer against hostile paths and hung programs: FIFOs and
// folders where a file is expected, NUL characters, symbolic links, names
// at the length limit, programs that never end, and the settings lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/file_io.hpp"
#include "platform/file_lock.hpp"
#include "platform/folders.hpp"
#include "platform/process.hpp"
#include "platform/replacing_write.hpp"
#include "scoped_env.hpp"
#include "test_folder.hpp"
#include "time_limit.hpp"

using namespace kavelo;
using namespace std::chrono_literals;
using kavelo::testing::TestFolder;
using kavelo::testing::within;

namespace {

// A file that cannot be opened gives an empty string and no error. The check for a living process
// further down relies on this when the entry under /proc is gone.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Sorted, because the order of a directory iterator is unspecified. The list holds whatever lies
// in the folder, so comparing it also finds temporary files that a write left behind.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Turns success into "ok" and a failure into its message, so one comparison checks both and a
// failed test prints the reason.
std::string outcome(const Status& status) { return status ? std::string("ok") : status.error().message; }

}  // namespace

// Opening a FIFO for reading normally blocks until somebody opens it for writing. The calls
// therefore run under a limit of ten seconds, so a hang becomes a failed comparison and does not
// stop the whole test run.
TEST(HostilePaths, AFifoIsNeverOpenedForReadingOrReplacing) {
    TestFolder folder;
    const auto fifo = folder / "settings.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string refused = "der Pfad ist eine Pipe (FIFO), keine gewöhnliche Datei";
    const auto read = within(10s, [&] {
        auto text = platform::read_whole_file(fifo);
        return text ? std::string("gelesen") : text.error().message;
    });
    EXPECT_EQ(read, refused);
    const auto written = within(10s, [&] { return outcome(platform::write_file_replacing(fifo, "{}")); });
    EXPECT_EQ(written, refused);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
    // The name alone does not prove that the FIFO survived, since a replacing write would leave a
    // regular file under the same name. lstat looks at the entry itself and does not follow links.
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Linux lets a folder be opened for reading and fails only at the read, so the error has to be
// carried up from there or found beforehand. The refused write must leave no temporary file beside
// the folder.
TEST(HostilePaths, AFolderIsRefusedWithTheSystemsText) {
    TestFolder folder;
    std::filesystem::create_directory(folder / "ordner");
    auto read = platform::read_whole_file(folder / "ordner");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "Is a directory (os error 21)");
    EXPECT_EQ(outcome(platform::write_file_replacing(folder / "ordner", "x")), "Is a directory (os error 21)");
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"ordner"});
}

TEST(HostilePaths, ANulCharacterNeverShortensThePath) {
    TestFolder folder;
    folder.write("geheim.txt", "geheim");
    // The path object keeps all characters, but a system call reads its C string only up to the
    // NUL. Passed on as it is, this path would name "geheim.txt" and lose the ".pdf" at its end.
    const std::filesystem::path with_nul(std::string((folder / "geheim.txt").string()) + std::string(1, '\0') + ".pdf");
    auto read = platform::read_whole_file(with_nul);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "No such file or directory (os error 2)");
    EXPECT_EQ(outcome(platform::write_file_replacing(with_nul, "x")), "Invalid argument (os error 22)");
    // The refused write must not have reached the file that the shortened path names.
    EXPECT_EQ(read_all(folder / "geheim.txt"), "geheim");
}

TEST(HostilePaths, ALinkIsWrittenThroughAndStaysALink) {
    TestFolder folder;
    std::filesystem::create_directory(folder / "ziel");
    const auto target = folder.write("ziel/settings.json", "alt");
    // The target is relative to the folder that holds the link, not to the working directory of
    // the test.
    std::filesystem::create_symlink("ziel/settings.json", folder / "settings.json");
    // A chain of two links, the second absolute.
    std::filesystem::create_symlink(folder / "settings.json", folder / "zweiter.json");
    ASSERT_TRUE(platform::write_file_replacing(folder / "zweiter.json", "neu"));
    // A rename onto the link's own name would turn it into a regular file. The write has to follow
    // the chain first and replace the file at its end.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "settings.json"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "zweiter.json"));
    EXPECT_EQ(read_all(target), "neu");
    EXPECT_EQ(names_in(folder / "ziel"), std::vector<std::string>{"settings.json"});
    // A link that points nowhere yet creates its target.
    std::filesystem::create_symlink("ziel/neu.json", folder / "verweis.json");
    ASSERT_TRUE(platform::write_file_replacing(folder / "verweis.json", "erstellt"));
    EXPECT_EQ(read_all(folder / "ziel/neu.json"), "erstellt");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "verweis.json"));
}

TEST(HostilePaths, EveryNameTheFileSystemAllowsCanBeWritten) {
    TestFolder folder;
    // Common Linux file systems allow 255 bytes for a name. At 254 and 255 there is no room to
    // append a usual suffix for a temporary name, so that name must not simply grow with the
    // target's.
    for (const std::size_t length : {213u, 214u, 254u, 255u}) {
        // The four characters of ".pdf" count too: for 255 the name is 251 letters and the ending.
        const std::string name = std::string(length - 4, 'a') + ".pdf";
        ASSERT_EQ(name.size(), length);
        EXPECT_EQ(outcome(platform::write_file_replacing(folder / name, "inhalt")), "ok") << length;
        EXPECT_EQ(read_all(folder / name), "inhalt");
    }
    // One file for each length, and no temporary file left over.
    EXPECT_EQ(names_in(folder.path()).size(), 4u);
}

// A write finished beside its target: the target is untouched while the
// finished file is worked on (replaced by another file, as a conversion
// does), the commit moves what lies there onto the target with the
// target's permissions, and an abandoned one leaves nothing behind.
TEST(FinishedWrite, TheTargetHoldsOnlyWhatIsCommitted) {
    TestFolder folder;
    const auto target = folder.write("ergebnis.pdf", "alt");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        auto pending = platform::ReplacingWrite::begin(target);
        ASSERT_TRUE(pending);
        ASSERT_TRUE(pending->write("zusammengefuehrt"));
        ASSERT_TRUE(pending->finish_writing());
        // After finish_writing the file takes no more data; a late write is reported as an error
        // and not dropped silently.
        EXPECT_EQ(outcome(pending->write("mehr")), "Bad file descriptor (os error 9)");
        const auto temporary = pending->temporary_path();
        EXPECT_EQ(read_all(temporary), "zusammengefuehrt");
        EXPECT_EQ(read_all(target), "alt");
        // Replaced where it lies, as the conversion replaces it.
        folder.write("konvertiert.tmp", "konvertiert");
        // The rename puts a different file under the temporary name. The commit must therefore go
        // by the path, since a descriptor opened earlier would still refer to the replaced file.
        std::filesystem::rename(folder / "konvertiert.tmp", temporary);
        EXPECT_EQ(outcome(pending->check_target()), "ok");
        ASSERT_TRUE(pending->commit());
    }
    EXPECT_EQ(read_all(target), "konvertiert");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask removes the file type and keeps the permission bits. The 0640 can only come from
    // the old target, because the file moved here was created separately and never given that
    // mode.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"ergebnis.pdf"});
    {
        auto pending = platform::ReplacingWrite::begin(target);
        ASSERT_TRUE(pending);
        ASSERT_TRUE(pending->write("nie fertig"));
        ASSERT_TRUE(pending->finish_writing());
        // The target and the finished file beside it. The end of this block destroys the write
        // without a commit, and the checks after it expect only the target with its former
        // content.
        EXPECT_EQ(names_in(folder.path()).size(), 2u);
    }
    EXPECT_EQ(read_all(target), "konvertiert");
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"ergebnis.pdf"});
    // A target that became a folder meanwhile is refused at the check and at
    // the commit, and the finished file goes.
    auto pending = platform::ReplacingWrite::begin(folder / "ordner.pdf");
    ASSERT_TRUE(pending);
    ASSERT_TRUE(pending->finish_writing());
    std::filesystem::create_directory(folder / "ordner.pdf");
    EXPECT_EQ(outcome(pending->check_target()), "Is a directory (os error 21)");
    EXPECT_EQ(outcome(pending->commit()), "Is a directory (os error 21)");
    // The write is still in scope here, so the finished file must already be gone before its
    // destructor runs.
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"ergebnis.pdf", "ordner.pdf"}));
}

TEST(ChildTimeLimit, AProgramThatDoesNotEndIsEndedWithItsChildren) {
    TestFolder folder;
    const auto marker = folder / "child.pid";
    // The shell starts a subshell in the background, stores its process number in the marker file
    // and then sleeps itself. Both would last 30 seconds against a limit of 300 milliseconds.
    platform::ProcessRequest request{
        "sh", {"-c", "echo begonnen; (sleep 30; echo spaet > '" + (folder / "spaet").string() + "') & echo $! > '" +
                         marker.string() + "'; sleep 30"}, {}, 300ms};
    const auto started = std::chrono::steady_clock::now();
    auto run = platform::run_process(request);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->timed_out);
    EXPECT_FALSE(run->succeeded());
    // Output written before the limit is kept even though the program was ended.
    EXPECT_EQ(run->standard_output, "begonnen\n");
    // The background process inherits the output pipe. Ending only the shell and then reading to
    // the end of the pipe could take the full 30 seconds.
    EXPECT_LT(took, 10s);
    // The grandchild went with it: gone, or a zombie waiting for whoever
    // adopted it.
    const int grandchild = std::stoi(read_all(marker));
    // In /proc the state letter follows the program name in brackets, as in "4711 (sh) S". The
    // name may contain brackets itself, so the last one counts: here it is at index 8 and the
    // letter at 10. An empty text, when the process is gone, counts as not alive.
    const auto alive = [grandchild] {
        const std::string stat = read_all("/proc/" + std::to_string(grandchild) + "/stat");
        const auto state = stat.rfind(')');
        return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] != 'Z';
    };
    // The signal takes effect at once, but a busy machine may schedule the
    // end late: wait up to ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (alive() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(alive());
}

// With both outputs redirected the pipes reach their end at once while the program sleeps on. The
// limit must therefore also cover the wait for its exit, not just the reading.
TEST(ChildTimeLimit, AProgramThatClosesItsOutputsAndGoesOnIsEndedToo) {
    const auto started = std::chrono::steady_clock::now();
    auto run = platform::run_process({"sh", {"-c", "exec >/dev/null 2>&1; sleep 30"}, {}, 300ms});
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->timed_out);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// An exit code other than 0 is still a completed run: the call succeeds and hands the 3 on,
// without marking a timeout.
TEST(ChildTimeLimit, AProgramWithinItsLimitIsUntouched) {
    auto run = platform::run_process({"sh", {"-c", "echo fertig; exit 3"}, {}, 10s});
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(run->exit_code, 3);
    EXPECT_EQ(run->standard_output, "fertig\n");
}

TEST(SettingsLockFile, ASecondHolderWaitsAndThenGivesUp) {
    TestFolder folder;
    const auto file = folder / "settings.lock";
    auto first = platform::FileLock::acquire(file, 1s);
    ASSERT_TRUE(std::holds_alternative<platform::FileLock>(first));
    // Another process (flock locks belong to the open file) cannot take it.
    const auto busy = within(10s, [&] {
        // The 200 milliseconds are far below the ten seconds around them, so "besetzt" comes from
        // the lock giving up by itself.
        auto second = platform::FileLock::acquire(file, 200ms);
        auto* error = std::get_if<platform::FileLock::Error>(&second);
        return error != nullptr && error->failure == platform::FileLock::Failure::Busy ? std::string("besetzt")
                                                                                          : std::string("erhalten");
    });
    EXPECT_EQ(busy, "besetzt");
    // Assigning the other alternative destroys the lock held in the variant. Without this it would
    // last until the end of the test and the next attempt would be refused too.
    first = platform::FileLock::Error{};  // released
    const auto free = within(10s, [&] {
        auto second = platform::FileLock::acquire(file, 200ms);
        return std::holds_alternative<platform::FileLock>(second) ? std::string("erhalten") : std::string("besetzt");
    });
    EXPECT_EQ(free, "erhalten");
}

TEST(SettingsLockFile, AFifoAsLockFileIsNotWaitedFor) {
    TestFolder folder;
    ASSERT_EQ(::mkfifo((folder / "settings.lock").c_str(), 0600), 0);
    const auto result = within(10s, [&] {
        auto lock = platform::FileLock::acquire(folder / "settings.lock", 200ms);
        auto* error = std::get_if<platform::FileLock::Error>(&lock);
        // The failure must be System and not Busy, because waiting or trying again would not help
        // with a path of the wrong kind.
        return error != nullptr && error->failure == platform::FileLock::Failure::System ? error->text
                                                                                           : std::string("gesperrt");
    });
    EXPECT_EQ(result, "der Pfad ist eine Pipe (FIFO), keine gewöhnliche Datei");
}

TEST(FolderListing, EntriesInListingOrderWithoutDots) {
    TestFolder folder;
    folder.write("a.txt", "");
    std::filesystem::create_directory(folder / "b");
    // The link points to nothing, yet it must be listed under its own name: the listing reports
    // entries and not whether their targets exist.
    std::filesystem::create_symlink("nirgends", folder / "c");
    auto names = platform::folder_entry_names(folder.path());
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"a.txt", "b", "c"}));
    // A folder that does not exist is a failure, so a caller can tell it from an empty one.
    EXPECT_FALSE(platform::folder_entry_names(folder / "fehlt"));
}
