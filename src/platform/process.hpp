// Child processes: started without a console window (CREATE_NO_WINDOW on
// Windows), with empty standard input and both outputs captured; the caller
// waits for the end, at most for the request's time limit, after which the
// process (with its own children) is ended.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/result.hpp"

namespace kavelo::platform {

struct ProcessRequest {
    // A path, or a bare name that is looked up on the search path only
    // (never in the current folder; empty and relative entries are skipped).
    std::string program;
    std::vector<std::string> arguments;
    // Added to (or replacing in) the inherited environment.
    std::vector<std::pair<std::string, std::string>> extra_environment;
    // How long the process may run; none waits for its end however long it
    // takes.
    std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
    // When given: once the flag is set (by another thread), the process
    // (with its own children) is ended as at the time limit, within a
    // twentieth of a second. The flag must outlive the call.
    const std::atomic<bool>* cancel = nullptr;
};

struct ProcessOutput {
    // The exit code; none when the process was ended by a signal.
    std::optional<int> exit_code;
    std::string standard_output;
    std::string standard_error;
    // Whether the process was ended because its time limit ran out; the
    // outputs then hold what it wrote until then.
    bool timed_out = false;
    // Whether the process was ended because the request's cancel flag was
    // set.
    bool cancelled = false;

    bool succeeded() const { return !timed_out && !cancelled && exit_code && *exit_code == 0; }
};

// The result is the finished process, whatever its exit code; the error is
// the OS error text when the program could not be started at all.
Result<ProcessOutput> run_process(const ProcessRequest& request);

// For the end of the program: ends the process group of every child that
// still runs (their callers then see them ended by a signal) and refuses to
// start further ones.
void end_child_processes();

// Whether end_child_processes has run: the program is ending, and what a
// child could not finish then is no result to keep.
bool program_is_ending();

// The file that a bare program name stands for on the search path, or the
// path itself when it names a folder part. None when nothing is found.
std::optional<std::string> resolve_program(const std::string& program);

}  // namespace kavelo::platform
