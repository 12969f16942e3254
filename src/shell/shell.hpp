// The desktop shell behind a narrow interface: window and event loop, the
// embedded-page scheme, the bridge between page and command handler. The
// GTK/WebKitGTK back end implements it here; a WebView2 back end would
// implement the same on Windows.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "lib/app_context.hpp"
#include "lib/app_handle.hpp"
#include "lib/command_table.hpp"
#include "lib/result.hpp"

namespace kavelo::shell {

enum class Automation { Off, On };

struct ShellOptions {
    Automation automation = Automation::Off;
};

// How the event loop ended.
enum class RunOutcome { WindowClosed, RestartRequested };

// Called for every command of the page; false when the name is unknown.
using CommandHandler = std::function<bool(std::string_view name, const json::Value& arguments, AppHandle& app,
                                          const std::function<void(Answer)>& reply)>;

// Runs once when the event loop starts, after the main window exists.
using SetupStep = std::function<Status(AppHandle& app)>;

class ShellBuilder {
public:
    virtual ~ShellBuilder() = default;
    virtual void set_command_handler(CommandHandler handler) = 0;
    virtual void set_setup(SetupStep setup) = 0;
    // Creates the window from the context and runs the event loop on the
    // calling thread until it ends. The error is the shell's text.
    virtual Result<RunOutcome> run(AppContext context) = 0;
};

std::unique_ptr<ShellBuilder> make_desktop_shell(ShellOptions options);

}  // namespace kavelo::shell
