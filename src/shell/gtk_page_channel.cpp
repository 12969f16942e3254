// The way between shell and page: replies to requests, callbacks, events.
#include <string>

#include "shell/gtk_shell_state.hpp"

namespace kavelo::shell {

void GtkAppHandle::request_restart() { restart_requested = true; }

// Takes a reference to both objects, so that the answer can be sent after the handler that
// received the message has returned.
PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCValue* message)
    : reply_(webkit_script_message_reply_ref(reply)), message_(JSC_VALUE(g_object_ref(message))) {}

PendingReply::~PendingReply() {
    // A reply dropped unanswered still ends the page's request.
    if (!sent_) send(Answer::rejection("Der Vorgang wurde abgebrochen."));
    webkit_script_message_reply_unref(reply_);
    g_object_unref(message_);
}

void PendingReply::send(const Answer& answer) {
    // The first answer wins; later ones are ignored. The flag has no lock, which is why answers
    // belong on the main thread.
    if (sent_) return;
    sent_ = true;
    json::Value envelope = json::Value::object();
    envelope["ok"] = answer.is_success();
    envelope["payload"] = answer.payload;
    const std::string text = json::to_compact_text(envelope);
    // The page gets the envelope as JSON text, such as {"ok":true,"payload":null}, created in the
    // context its message came from.
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message_), text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
}

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    // One scheduled source drains everything queued until it runs, so further posts only append.
    if (scheduled_) return;
    scheduled_ = true;
    // The queue is kept alive by the source until it has been drained.
    auto* keep = new std::shared_ptr<MainThreadQueue>(shared_from_this());
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::shared_ptr<MainThreadQueue>*>(data))->drain();
            return G_SOURCE_REMOVE;
        },
        keep, [](gpointer data) { delete static_cast<std::shared_ptr<MainThreadQueue>*>(data); });
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        // The work runs outside the lock, so an item may post again. The flag is already cleared
        // by then, so such a post schedules a new source.
        work.swap(queue_);
        scheduled_ = false;
    }
    for (auto& item : work) item();
}

void deliver_to_callback(ShellState& state, std::uint64_t callback, const json::Value& value) {
    // A page that has not defined the function ignores the call. Callback 7 with the value null
    // gives "__kaveloDeliver(7, null)".
    const std::string script =
        "window.__kaveloDeliver && window.__kaveloDeliver(" + std::to_string(callback) + ", " +
        json::to_compact_text(value) + ");";
    webkit_web_view_evaluate_javascript(state.web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void emit_event(ShellState& state, std::string_view event, const json::Value& payload) {
    for (const auto& listener : state.events.listeners_of(event)) {
        json::Value message = json::Value::object();
        message["event"] = listener.event;
        message["id"] = listener.id;
        message["payload"] = payload;
        deliver_to_callback(state, listener.handler, message);
    }
}

}  // namespace kavelo::shell
