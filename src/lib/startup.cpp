/*
 * Brings the program up and turns the outcome into an exit code. run installs the handlers in the
 * builder first, then has a helper thread build the application context, waits for it, and moves
 * the context into the shell. Each failure prints one line to stderr and ends with the same code.
 */
#include "lib/startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "lib/program_commands.hpp"
#include "platform/restart.hpp"

namespace kavelo {

namespace {

// In bytes, 8388608; the message for a failed thread creation spells the size out and has to
// change with it.
constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;
constexpr int fatal_exit_code = 101;

struct ContextThreadResult {
    // Empty after the thread has ended means that the build failed; fault then holds the reason.
    std::optional<AppContext> context;
    std::string fault;
};

void* build_context_thread(void* raw) {
    auto* result = static_cast<ContextThreadResult*>(raw);
    pthread_setname_np(pthread_self(), "app-context");
    // An exception leaving a thread's start function would terminate the process, so every fault
    // is carried back as text.
    try {
        result->context.emplace(build_app_context(embedded_asset_table()));
    } catch (const std::exception& fault) {
        result->fault = fault.what();
    } catch (...) {
        result->fault = "unknown fault";
    }
    return nullptr;
}

// The self-updater exists only in the Windows build; here the setup step
// has nothing to register.
Status setup_updater_plugin(AppHandle&) { return {}; }

}  // namespace

int run(shell::ShellBuilder& builder) {
    builder.set_command_handler(invoke_handler);
    builder.set_setup(setup_updater_plugin);

    ContextThreadResult built;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_thread_stack);
    pthread_t thread;
    const int create_error = pthread_create(&thread, &attributes, build_context_thread, &built);
    pthread_attr_destroy(&attributes);
    // pthread functions return the error number instead of setting errno, so it goes to strerror
    // directly.
    if (create_error != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(create_error));
        return fatal_exit_code;
    }
    // built lives on this stack and the thread writes to it without a lock, so the join must come
    // before it is read or goes out of scope.
    pthread_join(thread, nullptr);
    if (!built.context) {
        std::fprintf(stderr, "the generated application context failed during its creation: %s\n",
                     built.fault.c_str());
        return fatal_exit_code;
    }

    auto outcome = builder.run(std::move(*built.context));
    if (!outcome) {
        std::fprintf(stderr, "error while running the application: %s\n", outcome.error().message.c_str());
        return fatal_exit_code;
    }
    if (*outcome == shell::RunOutcome::RestartRequested) {
        // A successful restart replaces the process, so reaching the next line means it failed.
        const auto restarted = platform::restart_current_process();
        std::fprintf(stderr, "restart failed: %s\n", restarted.error().message.c_str());
        return fatal_exit_code;
    }
    return 0;
}

}  // namespace kavelo
