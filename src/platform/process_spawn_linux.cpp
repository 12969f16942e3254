#include "platform/process_spawn_linux.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "platform/os_error.hpp"
#include "platform/process.hpp"

namespace kavelo::platform {

namespace {

// The process groups of the running children (each child leads its own).
struct RunningChildren {
    std::mutex mutex;
    std::set<pid_t> groups;
    bool ending = false;
};

RunningChildren& running_children() {
    static RunningChildren children;
    return children;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void become_child(const char* executable, char* const argv[], char* const envp[], int out_fd,
                               int err_fd, pid_t parent, int report_fd) {
    int error = 0;
    ::setpgid(0, 0);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) error = errno;
    // The parent may have ended before the request took hold.
    if (error == 0 && ::getppid() != parent) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null_fd = error == 0 ? ::open("/dev/null", O_RDONLY) : -1;
    if (error == 0 && null_fd < 0) error = errno;
    if (error == 0 && (::dup2(null_fd, STDIN_FILENO) < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
                       ::dup2(err_fd, STDERR_FILENO) < 0)) {
        error = errno;
    }
    if (error == 0) {
        ::execve(executable, argv, envp);
        error = errno;
    }
    // The parent reads why the program did not start.
    while (::write(report_fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

}  // namespace

Result<pid_t> spawn_child(const std::string& executable, char* const argv[], char* const envp[], int out_fd,
                          int err_fd) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(last_os_error_text());
    const pid_t parent = ::getpid();
    pid_t pid = -1;
    int fork_error = 0;
    {
        // Starting and registering are one step for end_child_processes.
        auto& children = running_children();
        std::lock_guard lock(children.mutex);
        if (children.ending) {
            ::close(report[0]);
            ::close(report[1]);
            return fail("Das Programm wird beendet.");
        }
        pid = ::fork();
        if (pid < 0) fork_error = errno;
        if (pid == 0) become_child(executable.c_str(), argv, envp, out_fd, err_fd, parent, report[1]);
        if (pid > 0) {
            // Also here, so that the group exists before anyone may end it.
            ::setpgid(pid, pid);
            children.groups.insert(pid);
        }
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return fail(os_error_text(fork_error));
    }
    // Exec closes the report pipe; anything read is the child's errno.
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        child_finished(pid);
        return fail(os_error_text(error));
    }
    return pid;
}

void child_finished(pid_t pid) {
    auto& children = running_children();
    std::lock_guard lock(children.mutex);
    children.groups.erase(pid);
}

void end_child_processes() {
    auto& children = running_children();
    std::lock_guard lock(children.mutex);
    children.ending = true;
    for (const pid_t group : children.groups) ::kill(-group, SIGKILL);
}

}  // namespace kavelo::platform
