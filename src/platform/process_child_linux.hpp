// Internal to the Linux process layer: what a started child runs until it
// becomes the program. The child shares the parent's memory (it is started
// the way vfork starts one), so its code makes raw system calls only: no C
// library function, whose sanitizer replacement would act on the parent's
// state, and no instrumented code (this source is built without sanitizers).
#pragma once

namespace kavelo::platform {

// What the child needs until it runs the program.
struct ChildStart {
    const char* executable;
    char* const* argv;
    char* const* envp;
    int out_fd;
    int err_fd;
    int parent;     // the parent's process id
    int report_fd;  // receives the error number when the program does not start
};

// The child's entry (argument: a ChildStart): every handled signal back to
// its default action, a process group of its own, SIGKILL when the thread
// that started it ends, signals let through, standard input from /dev/null,
// both outputs onto the given descriptors, then the program. When that
// fails, the error number goes to report_fd and the child ends with 127.
// Never returns.
int run_child(void* start);

}  // namespace kavelo::platform
