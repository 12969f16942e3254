#include "platform/process_spawn_linux.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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

// What the child needs until it runs the program.
struct ChildStart {
    const char* executable;
    char* const* argv;
    char* const* envp;
    int out_fd;
    int err_fd;
    pid_t parent;
    int report_fd;
};

// The child shares the parent's memory and runs on a stack of its own until
// execve (the parent's thread waits meanwhile): it only makes system calls,
// and no sanitizer code runs on its stack.
#define KAVELO_CHILD_CODE __attribute__((no_sanitize("address", "undefined")))

// Signals arrive blocked. A handler of the parent would run in the parent's
// memory: every handled signal gets its default action first, and only then
// are signals let through.
KAVELO_CHILD_CODE void default_signal_actions() {
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0) continue;
        if (action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL) continue;
        action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(signal, &action, nullptr);
    }
}

[[noreturn]] KAVELO_CHILD_CODE void become_child(const ChildStart& start) {
    int error = 0;
    default_signal_actions();
    ::setpgid(0, 0);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) error = errno;
    // The parent may have ended before the request took hold.
    if (error == 0 && ::getppid() != start.parent) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null_fd = error == 0 ? ::open("/dev/null", O_RDONLY) : -1;
    if (error == 0 && null_fd < 0) error = errno;
    if (error == 0 && (::dup2(null_fd, STDIN_FILENO) < 0 || ::dup2(start.out_fd, STDOUT_FILENO) < 0 ||
                       ::dup2(start.err_fd, STDERR_FILENO) < 0)) {
        error = errno;
    }
    if (error == 0) {
        ::execve(start.executable, start.argv, start.envp);
        error = errno;
    }
    // The parent reads why the program did not start.
    while (::write(start.report_fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

KAVELO_CHILD_CODE int child_entry(void* start) { become_child(*static_cast<const ChildStart*>(start)); }

// Like vfork, the child borrows the parent's memory until execve instead of
// a copy of it: a copy (fork) costs the page tables of every thread's heap,
// and afterwards a fault on each page that the parent writes first, while
// the other threads go on working. The calling thread waits until the
// child runs the program or has failed to.
Result<pid_t> start_child(const ChildStart& start) {
    constexpr std::size_t stack_size = 256 * 1024;
    void* stack = ::mmap(nullptr, stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return fail(last_os_error_text());
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::clone(child_entry, static_cast<char*>(stack) + stack_size, CLONE_VM | CLONE_VFORK | SIGCHLD,
                              const_cast<ChildStart*>(&start));
    const int clone_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::munmap(stack, stack_size);
    if (pid < 0) return fail(os_error_text(clone_error));
    return pid;
}

}  // namespace

Result<pid_t> spawn_child(const std::string& executable, char* const argv[], char* const envp[], int out_fd,
                          int err_fd) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(last_os_error_text());
    const ChildStart start{executable.c_str(), argv, envp, out_fd, err_fd, ::getpid(), report[1]};
    // Starting and registering are one step for end_child_processes.
    Result<pid_t> started = [&]() -> Result<pid_t> {
        auto& children = running_children();
        std::lock_guard lock(children.mutex);
        if (children.ending) return fail("Das Programm wird beendet.");
        auto child = start_child(start);
        if (child) {
            // Also here, so that the group exists before anyone may end it.
            ::setpgid(*child, *child);
            children.groups.insert(*child);
        }
        return child;
    }();
    ::close(report[1]);
    if (!started) {
        ::close(report[0]);
        return started;
    }
    const pid_t pid = *started;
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
