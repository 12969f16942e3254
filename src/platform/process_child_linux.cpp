#include "platform/process_child_linux.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace kavelo::platform {

namespace {

// Built without sanitizers (src/CMakeLists.txt); the attribute keeps it so
// where a build adds them per function.
#if defined(__clang__)
#define KAVELO_CHILD_CODE __attribute__((no_sanitize("address", "undefined", "thread", "coverage")))
#else
#define KAVELO_CHILD_CODE __attribute__((no_sanitize("address", "undefined", "thread")))
#endif
#define KAVELO_CHILD_INLINE KAVELO_CHILD_CODE __attribute__((always_inline)) inline

// A system call straight to the kernel: no errno is written (the thread
// storage is the parent's), the result is the value or minus the error
// number.
KAVELO_CHILD_INLINE long raw_call(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
#if defined(__x86_64__)
    register long r10 asm("r10") = d;
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                 : "rcx", "r11", "memory");
    return result;
#elif defined(__aarch64__)
    register long x8 asm("x8") = number;
    register long x0 asm("x0") = a;
    register long x1 asm("x1") = b;
    register long x2 asm("x2") = c;
    register long x3 asm("x3") = d;
    asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
#else
#error "The child start needs raw system calls for this architecture."
#endif
}

// The kernel's own struct sigaction (the C library's differs from it).
struct KernelSigaction {
    unsigned long handler;
    unsigned long flags;
    unsigned long restorer;
    unsigned long mask;
};

constexpr unsigned long kernel_sigset_size = sizeof(unsigned long);
constexpr int highest_signal = 64;
constexpr unsigned long default_action = 0;  // SIG_DFL
constexpr unsigned long ignore_action = 1;   // SIG_IGN

// Signals arrive blocked. A handler of the parent would run in the parent's
// memory: every handled signal gets its default action first (the kernel's
// view, also of handlers that a sanitizer installed in front of the
// program's), and only then are signals let through.
KAVELO_CHILD_CODE void default_signal_actions() {
    for (long signal = 1; signal <= highest_signal; ++signal) {
        KernelSigaction action{};
        if (raw_call(SYS_rt_sigaction, signal, 0, reinterpret_cast<long>(&action), kernel_sigset_size) != 0) continue;
        if (action.handler == default_action || action.handler == ignore_action) continue;
        KernelSigaction reset{};
        raw_call(SYS_rt_sigaction, signal, reinterpret_cast<long>(&reset), 0, kernel_sigset_size);
    }
}

// Puts from onto the descriptor number to, open across execve.
KAVELO_CHILD_CODE long move_descriptor(int from, int to) {
    if (from == to) return raw_call(SYS_fcntl, to, F_SETFD, 0);
    return raw_call(SYS_dup3, from, to, 0);
}

[[noreturn]] KAVELO_CHILD_CODE void end_child(int status) {
    while (true) raw_call(SYS_exit_group, status);
}

[[noreturn]] KAVELO_CHILD_CODE void become_child(const ChildStart& start) {
    default_signal_actions();
    raw_call(SYS_setpgid, 0, 0);
    // Each step answers a negative error number when it fails.
    long result = raw_call(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the request took hold.
    if (result >= 0 && raw_call(SYS_getppid) != start.parent) end_child(127);
    if (result >= 0) {
        const unsigned long none = 0;
        raw_call(SYS_rt_sigprocmask, SIG_SETMASK, reinterpret_cast<long>(&none), 0, kernel_sigset_size);
        result = raw_call(SYS_openat, AT_FDCWD, reinterpret_cast<long>("/dev/null"), O_RDONLY | O_CLOEXEC);
    }
    if (result >= 0) result = move_descriptor(static_cast<int>(result), STDIN_FILENO);
    if (result >= 0) result = move_descriptor(start.out_fd, STDOUT_FILENO);
    if (result >= 0) result = move_descriptor(start.err_fd, STDERR_FILENO);
    if (result >= 0) {
        result = raw_call(SYS_execve, reinterpret_cast<long>(start.executable), reinterpret_cast<long>(start.argv),
                          reinterpret_cast<long>(start.envp));
    }
    // The parent reads why the program did not start.
    const int error = result < 0 ? static_cast<int>(-result) : EIO;
    while (raw_call(SYS_write, start.report_fd, reinterpret_cast<long>(&error), sizeof error) == -EINTR) {
    }
    end_child(127);
}

}  // namespace

KAVELO_CHILD_CODE int run_child(void* start) { become_child(*static_cast<const ChildStart*>(start)); }

}  // namespace kavelo::platform
