#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/os_error.hpp"
#include "platform/process_spawn_linux.hpp"

extern char** environ;

namespace kavelo::platform {

namespace {

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::vector<std::string> child_environment(const ProcessRequest& request) {
    std::map<std::string, std::string> overrides(request.extra_environment.begin(), request.extra_environment.end());
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos && overrides.count(text.substr(0, equals)) != 0) continue;
        entries.push_back(text);
    }
    for (const auto& [name, value] : request.extra_environment) entries.push_back(name + "=" + value);
    return entries;
}

using Clock = std::chrono::steady_clock;

// The milliseconds left until the deadline for poll: -1 for no deadline,
// 0 once it has passed.
int poll_timeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 60000 ? 60000 : static_cast<int>(left);
}

// How often a cancel flag is looked at while the process runs.
constexpr int cancel_check_ms = 50;

bool cancel_requested(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_acquire);
}

enum class DrainEnd { closed, deadline, cancelled };

// Reads both pipes until both are closed, so that a child that fills one of
// them never blocks on the other, or until the deadline passes or the cancel
// flag is set.
DrainEnd drain(int out_fd, int err_fd, std::string& out, std::string& err,
               const std::optional<Clock::time_point>& deadline, const std::atomic<bool>* cancel = nullptr) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (deadline && Clock::now() >= *deadline) return DrainEnd::deadline;
        if (cancel_requested(cancel)) return DrainEnd::cancelled;
        int timeout = poll_timeout(deadline);
        if (cancel != nullptr && (timeout < 0 || timeout > cancel_check_ms)) timeout = cancel_check_ms;
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return DrainEnd::closed;
}

// The limit for a request; test builds may shorten every limit through
// KAVELO_TEST_PROCESS_TIME_LIMIT_MS.
std::optional<std::chrono::milliseconds> effective_limit(const ProcessRequest& request) {
#ifdef KAVELO_TEST_HOOKS
    if (const char* text = std::getenv("KAVELO_TEST_PROCESS_TIME_LIMIT_MS"); text != nullptr && request.time_limit) {
        return std::chrono::milliseconds(std::strtoll(text, nullptr, 10));
    }
#endif
    return request.time_limit;
}

}  // namespace

std::optional<std::string> resolve_program(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) return program;
    const char* search_path = std::getenv("PATH");
    if (search_path == nullptr) return std::nullopt;
    std::string entries = search_path;
    std::size_t start = 0;
    while (start <= entries.size()) {
        const auto end = entries.find(':', start);
        const std::string folder = entries.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty and relative entries would mean the current folder: skipped.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + program;
            if (is_executable_file(candidate)) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

Result<ProcessOutput> run_process(const ProcessRequest& request) {
    const auto executable = resolve_program(request.program);
    if (!executable) return fail(os_error_text(ENOENT));

    int out_pipe[2];
    int err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return fail(last_os_error_text());
    Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return fail(last_os_error_text());
    Fd err_read(err_pipe[0]), err_write(err_pipe[1]);

    std::vector<std::string> argument_texts;
    argument_texts.push_back(request.program);
    argument_texts.insert(argument_texts.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (auto& text : argument_texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = child_environment(request);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const auto limit = effective_limit(request);
    std::optional<Clock::time_point> deadline;
    if (limit) deadline = Clock::now() + *limit;

    // A process group of its own, so that a time-out ends the children
    // that the program started too; the child dies with the program.
    auto spawned = spawn_child(*executable, argv.data(), envp.data(), out_write.get(), err_write.get());
    if (!spawned) return std::move(spawned).take_error();
    const pid_t pid = *spawned;

    out_write.reset();
    err_write.reset();
    ProcessOutput output;
    if (const DrainEnd end = drain(out_read.get(), err_read.get(), output.standard_output, output.standard_error,
                                   deadline, request.cancel);
        end != DrainEnd::closed) {
        (end == DrainEnd::cancelled ? output.cancelled : output.timed_out) = true;
        ::kill(-pid, SIGKILL);
        // What the ended group wrote last; a descendant that left the group
        // and keeps a pipe open is not waited for.
        drain(out_read.get(), err_read.get(), output.standard_output, output.standard_error,
              Clock::now() + std::chrono::seconds(2));
    }

    // A process that closed its outputs may still run: it too is ended
    // when the limit runs out or the cancel flag is set.
    int status = 0;
    while (true) {
        const bool ending = output.timed_out || output.cancelled;
        const pid_t ended = ::waitpid(pid, &status, (deadline || request.cancel != nullptr) && !ending ? WNOHANG : 0);
        if (ended == pid) break;
        if (ended < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        if (cancel_requested(request.cancel)) {
            output.cancelled = true;
            ::kill(-pid, SIGKILL);
            continue;
        }
        if (deadline && Clock::now() >= *deadline) {
            output.timed_out = true;
            ::kill(-pid, SIGKILL);
            continue;
        }
        ::usleep(10000);
    }
    child_finished(pid);
    if (WIFEXITED(status)) output.exit_code = WEXITSTATUS(status);
    return output;
}

}  // namespace kavelo::platform
