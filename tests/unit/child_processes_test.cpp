// Children never outlive the program: they die with it when it is killed,
// and its end stops the one that runs and lets no other start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/process.hpp"
#include "test_folder.hpp"
#include "time_limit.hpp"

using namespace kavelo;
using namespace std::chrono_literals;
using kavelo::testing::TestFolder;
using kavelo::testing::within;

namespace {

std::string read_all(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Gone, or a zombie that waits for whoever adopted it.
bool alive(pid_t pid) {
    const std::string stat = read_all("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.rfind(')');
    return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] != 'Z';
}

template <class Predicate>
bool within_deadline(std::chrono::milliseconds limit, Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return predicate();
}

// A child that writes its process id to marker and then runs for a minute
// as that same process.
platform::ProcessRequest long_child(const std::filesystem::path& marker) {
    return {"sh", {"-c", "echo $$ > '" + marker.string() + "'.part && mv '" + marker.string() + "'.part '" +
                             marker.string() + "' && exec sleep 60"}, {}, std::nullopt};
}

std::optional<pid_t> wait_for_marker(const std::filesystem::path& marker) {
    if (!within_deadline(10s, [&] { return std::filesystem::exists(marker); })) return std::nullopt;
    return static_cast<pid_t>(std::stoi(read_all(marker)));
}

}  // namespace

TEST(ChildProcesses, AChildDiesWhenTheProgramIsKilled) {
    TestFolder folder;
    const auto marker = folder / "child.pid";
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The "program": waits for its child without a time limit.
        (void)platform::run_process(long_child(marker));
        ::_exit(0);
    }
    const auto child = wait_for_marker(marker);
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    ASSERT_TRUE(child) << "the child did not start";
    EXPECT_TRUE(within_deadline(10s, [&] { return !alive(*child); })) << "the child outlived the program";
    if (alive(*child)) ::kill(*child, SIGKILL);
}

TEST(ChildProcesses, TheProgramsEndEndsTheRunningChildAndStartsNoOther) {
    TestFolder folder;
    const auto marker = folder / "child.pid";
    // In a process of its own: the end cannot be taken back.
    const auto verdict = within(30s, [&]() -> std::string {
        std::optional<Result<platform::ProcessOutput>> run;
        const auto started = std::chrono::steady_clock::now();
        std::thread waiting([&] { run.emplace(platform::run_process(long_child(marker))); });
        const auto child = wait_for_marker(marker);
        platform::end_child_processes();
        waiting.join();
        if (!child) return "the child did not start";
        if (!*run) return "not run: " + run->error().message;
        if ((**run).exit_code || (**run).timed_out) return "the child was not ended by a signal";
        if (std::chrono::steady_clock::now() - started > 20s) return "the end took too long";
        if (alive(*child)) return "the child still runs";
        auto after = platform::run_process({"true", {}, {}});
        if (after) return "a child was started after the end";
        return after.error().message;
    });
    EXPECT_EQ(verdict, std::optional<std::string>("Das Programm wird beendet."));
}
