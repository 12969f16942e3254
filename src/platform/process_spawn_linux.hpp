// Internal to the Linux process layer: starting a child so that it never
// outlives the program, and the list of children still running.
#pragma once

#include <sys/types.h>

#include <string>

#include "lib/result.hpp"

namespace kavelo::platform {

// Starts executable with argv and envp (both ending with a null pointer) in
// a process group of its own, standard input from /dev/null, standard output
// and standard error onto out_fd and err_fd. The child receives SIGKILL when
// the thread that started it ends (PR_SET_PDEATHSIG, set before exec), so a
// program that is killed takes its children along; the caller must wait for
// the child on the same thread. The child counts as running until
// child_finished; once end_child_processes has run, nothing is started and
// the error says that the program is ending. Else the error is the system's
// text.
Result<pid_t> spawn_child(const std::string& executable, char* const argv[], char* const envp[], int out_fd,
                          int err_fd);

// The child has been waited for; its group is no longer ended with the
// program.
void child_finished(pid_t pid);

}  // namespace kavelo::platform
