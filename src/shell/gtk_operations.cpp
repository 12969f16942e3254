// The shell's operations that the grant allows: events, handles, the
// window's focus and maximise toggle, the opener, the Downloads folder;
// dialogs and updater have
// files of their own. Every other granted operation says that this platform
// does not offer it.
#include <gio/gio.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/folders.hpp"
#include "shell/gtk_shell_state.hpp"
#include "shell/request_check.hpp"

namespace kavelo::shell {

namespace {

using Handler = void (*)(ShellState&, const json::Value&, Reply);

// An empty text counts as present; handlers that need a non-empty one check that themselves.
std::optional<std::string> text_argument(const json::Value& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_string()) return std::nullopt;
    return arguments[key].get<std::string>();
}

// Negative numbers, fractions and numbers written as text count as missing.
std::optional<std::uint64_t> number_argument(const json::Value& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_number_unsigned()) return std::nullopt;
    return arguments[key].get<std::uint64_t>();
}

std::string missing_argument(std::string_view operation, const char* key) {
    return "Der Vorgang `" + std::string(operation) + "` braucht das Argument `" + key + "`.";
}

// The window operations act only on this program's one window.
bool is_own_window(ShellState& state, const json::Value& arguments, Reply& reply) {
    // The label is required: a call without one is rejected like a call for an unknown window. The
    // rejection is sent here, so callers simply return on false.
    const auto label = text_argument(arguments, "label");
    if (label && *label == state.context->window.label) return true;
    reply->reject("Das Fenster `" + label.value_or("") + "` gibt es nicht.");
    return false;
}

void listen(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto event = text_argument(arguments, "event");
    const auto handler = number_argument(arguments, "handler");
    // The handlers return the void result of reject(), which answers and leaves in one statement.
    if (!event || event->empty()) return reply->reject(missing_argument("plugin:event|listen", "event"));
    if (!handler) return reply->reject(missing_argument("plugin:event|listen", "handler"));
    // The page needs this id, together with the event name, to unlisten.
    reply->resolve(state.events.listen(*event, *handler));
}

void unlisten(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto event = text_argument(arguments, "event");
    const auto id = number_argument(arguments, "eventId");
    if (!event) return reply->reject(missing_argument("plugin:event|unlisten", "event"));
    if (!id) return reply->reject(missing_argument("plugin:event|unlisten", "eventId"));
    // An event and id that match no listener remove nothing, and the call still succeeds.
    state.events.unlisten(*event, static_cast<std::uint32_t>(*id));
    reply->resolve(nullptr);
}

void emit(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto event = text_argument(arguments, "event");
    if (!event || event->empty()) return reply->reject(missing_argument("plugin:event|emit", "event"));
    // text_argument() has already established that the arguments are an object, so they can be
    // indexed here. Without a payload the listeners get null. The events go out before the reply
    // does.
    emit_event(state, *event, arguments.contains("payload") ? arguments["payload"] : json::Value());
    reply->resolve(nullptr);
}

void close_resource(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto rid = number_argument(arguments, "rid");
    if (!rid) return reply->reject(missing_argument("plugin:resources|close", "rid"));
    // Unlike unlisten, closing a handle that is not in the table is an error for the page.
    if (!state.resources.close(static_cast<std::uint32_t>(*rid))) {
        return reply->reject("Die Ressource " + std::to_string(*rid) + " gibt es nicht.");
    }
    reply->resolve(nullptr);
}

void is_focused(ShellState& state, const json::Value& arguments, Reply reply) {
    if (!is_own_window(state, arguments, reply)) return;
    reply->resolve(gtk_window_is_active(GTK_WINDOW(state.window)) != FALSE);
}

void toggle_maximize(ShellState& state, const json::Value& arguments, Reply reply) {
    if (!is_own_window(state, arguments, reply)) return;
    GtkWindow* window = GTK_WINDOW(state.window);
    // The state is read from the window at each call, so the toggle is also right after the user
    // has maximised the window by other means.
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
    reply->resolve(nullptr);
}

void open_url(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto url = text_argument(arguments, "url");
    if (!url) return reply->reject(missing_argument("plugin:opener|open_url", "url"));
    const auto with = text_argument(arguments, "with").value_or("");
    // An empty refusal means that the permissions allow the address. This check comes before the
    // one for a chosen program, so a call that is not permitted gets the refusal's text rather
    // than the platform's.
    if (auto refusal = opener_refusal(state.context->permissions, *url, with); !refusal.empty()) {
        return reply->reject(refusal);
    }
    if (!with.empty()) {
        return reply->reject("Eine Adresse mit einem bestimmten Programm zu öffnen ist auf dieser Plattform nicht "
                             "verfügbar.");
    }
    // GLib expects the error to be null on entry and allocates it on failure; g_clear_error()
    // below frees it once the message has been copied.
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(GTK_WINDOW(state.window), url->c_str(), GDK_CURRENT_TIME, &error)) {
        const std::string detail = error != nullptr ? error->message : "";
        g_clear_error(&error);
        return reply->reject("Die Adresse konnte nicht geöffnet werden: " + detail);
    }
    reply->resolve(nullptr);
}

// Shows the file selected in the file manager; where no file manager offers
// that, opens its folder.
void reveal_item(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto path = text_argument(arguments, "path");
    if (!path || path->empty()) return reply->reject(missing_argument("plugin:opener|reveal_item_in_dir", "path"));
    std::error_code error_code;
    const std::filesystem::path item(*path);
    // A relative path would depend on the working directory, so it is refused like a missing file.
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    if (!item.is_absolute() || !std::filesystem::exists(item, error_code)) {
        return reply->reject("Die Datei wurde nicht gefunden: " + *path);
    }
    GFile* file = g_file_new_for_path(path->c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    GError* error = nullptr;
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    // The builder copies the text, so the URI can be freed right after.
    g_variant_builder_add(&uris, "s", uri);
    g_free(uri);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* result = nullptr;
    if (bus != nullptr) {
        // The message takes over the builder's contents, so only the branch without a bus has to
        // clear it. The call blocks until the file manager answers, at most 5000 ms. No error is
        // requested: a failure shows as a null result and leads to the fallback.
        result = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                             "org.freedesktop.FileManager1", "ShowItems",
                                             g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                                             nullptr, nullptr);
        g_object_unref(bus);
    } else {
        g_variant_builder_clear(&uris);
    }
    // A reply of any content means that the file manager accepted the call; its value is not used.
    if (result != nullptr) {
        g_variant_unref(result);
        return reply->resolve(nullptr);
    }
    // Opens the parent folder without a selection: for "/home/u/a.pdf" that is "/home/u". Only if
    // this fails too does the page get an error.
    GFile* folder = g_file_new_for_path(item.parent_path().c_str());
    char* folder_uri = g_file_get_uri(folder);
    g_object_unref(folder);
    const bool shown = gtk_show_uri_on_window(GTK_WINDOW(state.window), folder_uri, GDK_CURRENT_TIME, &error);
    g_free(folder_uri);
    if (!shown) {
        // The message is copied before the error that owns it is freed.
        const std::string detail = error != nullptr ? error->message : "";
        g_clear_error(&error);
        return reply->reject("Der Ordner konnte nicht angezeigt werden: " + detail);
    }
    reply->resolve(nullptr);
}

// The one base folder the page asks for: the Downloads folder (the
// shell's number 7 for it), proposed for saving when the settings cannot
// be read. Other base folders are not offered here.
void resolve_directory(ShellState&, const json::Value& arguments, Reply reply) {
    constexpr std::uint64_t downloads = 7;
    const auto directory = number_argument(arguments, "directory");
    if (!directory) return reply->reject(missing_argument("plugin:path|resolve_directory", "directory"));
    // The same text that run_shell_operation() gives for an operation without a handler.
    if (*directory != downloads) return reply->reject(not_available_text("plugin:path|resolve_directory"));
    const auto folder = platform::downloads_dir();
    // The folder is optional: the platform may not be able to name one.
    if (!folder) return reply->reject("Downloads-Ordner konnte nicht ermittelt werden.");
    reply->resolve(platform::path_text(*folder));
}

void dialog_open(ShellState& state, const json::Value& arguments, Reply reply) {
    // The dialog's settings may be wrapped in "options" or be the arguments themselves; both forms
    // are accepted. The reply moves on to the dialog, which answers when the user closes it.
    open_file_dialog(state, arguments.is_object() && arguments.contains("options") ? arguments["options"] : arguments,
                     std::move(reply));
}

void dialog_save(ShellState& state, const json::Value& arguments, Reply reply) {
    save_file_dialog(state, arguments.is_object() && arguments.contains("options") ? arguments["options"] : arguments,
                     std::move(reply));
}

const std::map<std::string_view, Handler>& handlers() {
    // Built once, at the first call. The keys are views of string literals, which last as long as
    // the program; a key made from a temporary string would dangle. Both emit operations share one
    // handler, which reads only the event and the payload.
    static const std::map<std::string_view, Handler> table = {
        {"plugin:event|listen", listen},
        {"plugin:event|unlisten", unlisten},
        {"plugin:event|emit", emit},
        {"plugin:event|emit_to", emit},
        {"plugin:resources|close", close_resource},
        {"plugin:window|is_focused", is_focused},
        {"plugin:window|internal_toggle_maximize", toggle_maximize},
        {"plugin:opener|open_url", open_url},
        {"plugin:opener|reveal_item_in_dir", reveal_item},
        {"plugin:path|resolve_directory", resolve_directory},
        {"plugin:dialog|open", dialog_open},
        {"plugin:dialog|save", dialog_save},
        {"plugin:updater|check", check_for_update},
        {"plugin:updater|download", download_update},
        {"plugin:updater|install", install_update},
    };
    return table;
}

}  // namespace

void run_shell_operation(ShellState& state, std::string_view name, const json::Value& arguments, Reply reply) {
    const auto& table = handlers();
    const auto found = table.find(name);
    // Rejected explicitly, so that the page learns why nothing happened.
    if (found == table.end()) return reply->reject(not_available_text(name));
    // The handler now holds the reply and may keep it after returning, as the dialogs do. If it
    // lets go of the reply without answering, the reply's destructor rejects the request.
    found->second(state, arguments, std::move(reply));
}

}  // namespace kavelo::shell
