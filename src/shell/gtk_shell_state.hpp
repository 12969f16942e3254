// Internal to the GTK/WebKitGTK shell: the state its parts share, the reply
// to one request of the page, and the way back into the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/app_context.hpp"
#include "lib/platform_app_handle.hpp"
#include "shell/command_worker.hpp"
#include "shell/event_hub.hpp"
#include "shell/resource_table.hpp"
#include "shell/shell.hpp"

namespace kavelo::updater {
class UpdaterService;
}

namespace kavelo::shell {

class GtkAppHandle final : public PlatformAppHandle {
public:
    explicit GtkAppHandle(const AppContext& context) : PlatformAppHandle(context) {}
    // Marks the restart; the shell leaves its loop once the command that
    // asked for it has been answered.
    void request_restart() override;
    std::atomic<bool> restart_requested{false};
};

// The answer to one request of the page; sent once, on the main thread.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCValue* message);
    ~PendingReply();
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void send(const Answer& answer);
    void resolve(json::Value payload) { send(Answer::success(std::move(payload))); }
    void reject(std::string text) { send(Answer::rejection(std::move(text))); }

private:
    WebKitScriptMessageReply* reply_;
    JSCValue* message_;
    bool sent_ = false;
};

using Reply = std::shared_ptr<PendingReply>;

// Runs work on the main thread, in the order in which it was posted, from
// any thread.
class MainThreadQueue : public std::enable_shared_from_this<MainThreadQueue> {
public:
    void post(std::function<void()> work);
    void drain();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    bool scheduled_ = false;
};

struct ShellState {
    ShellOptions options;
    CommandHandler handler;
    SetupStep setup;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<GtkAppHandle> app;
    GtkWidget* window = nullptr;
    WebKitWebView* web_view = nullptr;
    // The content-security policy every served file carries.
    std::string content_policy;

    EventHub events;
    ResourceTable resources;
    std::shared_ptr<MainThreadQueue> main_queue = std::make_shared<MainThreadQueue>();
    std::unique_ptr<updater::UpdaterService> updater;
    // The program's own commands, one at a time beside the main thread.
    std::unique_ptr<CommandWorker> commands;
    // Worker threads of the shell's operations; finished ones are joined
    // when the next starts, the rest when the shell ends.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers;
    std::atomic<bool> stopping{false};
};

// Calls the page's callback with one JSON value.
void deliver_to_callback(ShellState& state, std::uint64_t callback, const json::Value& value);

// Sends an event to every listener of the page that listens for it.
void emit_event(ShellState& state, std::string_view event, const json::Value& payload);

// Runs one granted shell operation; the answer goes through reply, now or
// later.
void run_shell_operation(ShellState& state, std::string_view name, const json::Value& arguments, Reply reply);

// The parts of the shell's operations.
void open_file_dialog(ShellState& state, const json::Value& options, Reply reply);
void save_file_dialog(ShellState& state, const json::Value& options, Reply reply);
void check_for_update(ShellState& state, const json::Value& arguments, Reply reply);
void download_update(ShellState& state, const json::Value& arguments, Reply reply);
void install_update(ShellState& state, const json::Value& arguments, Reply reply);
void stop_updater(ShellState& state);

// Turns files dragged onto the web view into the four drag-and-drop events.
void connect_file_drops(ShellState& state);

}  // namespace kavelo::shell
