#include "platform/process_spawn_linux.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <set>

#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "platform/process_child_linux.hpp"

// The C library's own clone (the symbol behind its weak alias `clone`).
// ThreadSanitizer replaces `clone` with a version that treats the child as
// a fork with memory of its own and resets its state there; a child that
// shares the parent's memory would reset the parent's state instead.
extern "C" int __clone(int (*entry)(void*), void* stack, int flags, void* argument, ...);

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
    const pid_t pid = ::__clone(run_child, static_cast<char*>(stack) + stack_size, CLONE_VM | CLONE_VFORK | SIGCHLD,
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
    const ChildStart start{executable.c_str(), argv, envp, out_fd, err_fd, static_cast<int>(::getpid()), report[1]};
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

bool program_is_ending() {
    auto& children = running_children();
    std::lock_guard lock(children.mutex);
    return children.ending;
}

}  // namespace kavelo::platform
