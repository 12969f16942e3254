// The desktop shell on GTK 3 and WebKitGTK 4.1.
#include <gtk/gtk.h>
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/folders.hpp"
#include "platform/process.hpp"
#include "shell/bridge_script.hpp"
#include "shell/gtk_shell_state.hpp"
#include "shell/page_origin.hpp"
#include "shell/request_check.hpp"
#include "shell/shell.hpp"
#include "updater/updater_service.hpp"

namespace kavelo::shell {

namespace {

void finish_with_status(WebKitURISchemeRequest* request, int status, const char* reason, const std::string& body,
                        const char* content_type, const std::string& policy = {}) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    if (!policy.empty()) {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
        soup_message_headers_append(headers, "Content-Type", content_type);
        soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers over
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Serves the embedded page files with the page's content-security policy;
// everything else is 404.
void serve_asset(WebKitURISchemeRequest* request, gpointer user_data) {
    auto* state = static_cast<ShellState*>(user_data);
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    std::string path;
    if (uri != nullptr) {
        const char* host = g_uri_get_host(uri);
        path = asset_path_for(host != nullptr ? host : "", g_uri_get_path(uri));
        g_uri_unref(uri);
    }
    const EmbeddedAsset* asset = path.empty() ? nullptr : state->context->assets.find(path);
    if (asset == nullptr) {
        finish_with_status(request, 404, "Not Found", "Nicht gefunden", "text/plain; charset=utf-8");
        return;
    }
    auto content = decompress_asset(*asset);
    if (!content) {
        finish_with_status(request, 500, "Internal Server Error", content.error().message, "text/plain; charset=utf-8");
        return;
    }
    finish_with_status(request, 200, "OK", *content, std::string(asset->mime_type).c_str(),
                       state->content_policy);
}

// Keeps every frame on the program's own origin; links that ask for a new
// window open in the system's default program when their scheme allows it.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer user_data) {
    auto* state = static_cast<ShellState*>(user_data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = target != nullptr ? target : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        if (is_external_link(uri)) gtk_show_uri_on_window(GTK_WINDOW(state->window), uri.c_str(), GDK_CURRENT_TIME, nullptr);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (is_own_origin(uri)) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
        // A refused frame leaves no trace in the page; the line is its record.
        std::fprintf(stderr, "navigation to a foreign address refused: %s\n", uri.c_str());
    }
    return TRUE;
}

// Runs one of the program's own commands on the command thread and sends
// its answer from the main thread. The reply is handed back with the answer,
// so that it is only ever touched there.
void run_program_command(ShellState& state, std::string name, json::Value arguments, Reply reply) {
    ShellState* shell = &state;
    state.commands->post([shell, name = std::move(name), arguments = std::move(arguments),
                          reply = std::move(reply)]() mutable {
        std::optional<Answer> answer;
        const bool handled =
            shell->handler(name, arguments, *shell->app, [&](Answer given) { answer = std::move(given); });
        if (!handled) answer = Answer::rejection(unknown_command_text(name));
        shell->main_queue->post([shell, reply = std::move(reply), answer = std::move(answer)] {
            if (answer) reply->send(*answer);
            // restart_app: the loop ends once its answer is sent.
            if (shell->app->restart_requested) gtk_main_quit();
        });
    });
}

// One request of the page: the program's own commands run one at a time on
// the command thread, in the order they arrive, and are answered in that
// order; shell operations answer when they are done. Every request is
// checked first by its name, the window and the page's origin.
gboolean on_command_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* raw_reply,
                            gpointer user_data) {
    auto* state = static_cast<ShellState*>(user_data);
    auto reply = std::make_shared<PendingReply>(raw_reply, message);
    const char* page_uri = webkit_web_view_get_uri(state->web_view);
    const PageOrigin origin = page_uri != nullptr && is_own_origin(page_uri) ? PageOrigin::Local : PageOrigin::Remote;
    char* raw = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
    const std::string text = raw != nullptr ? raw : "";
    g_free(raw);
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object() || !parsed->contains("name") || !(*parsed)["name"].is_string()) {
        reply->reject("Ungültiger Befehlsaufruf.");
        return TRUE;
    }
    const std::string name = (*parsed)["name"].get<std::string>();
    const RequestVerdict verdict =
        check_request(state->context->permissions, name, state->context->window.label, origin);
    if (verdict.route == Route::Refused) {
        reply->reject(verdict.refusal);
        return TRUE;
    }
    const json::Value arguments = parsed->contains("args") ? (*parsed)["args"] : json::Value::object();
    if (verdict.route == Route::ShellOperation) {
        run_shell_operation(*state, name, arguments, reply);
        return TRUE;
    }
    run_program_command(*state, name, arguments, std::move(reply));
    return TRUE;
}

// A new document drops what the old one held: its listeners and handles.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user_data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* state = static_cast<ShellState*>(user_data);
    state->events.clear();
    state->resources.clear();
}

WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer user_data) {
    return static_cast<ShellState*>(user_data)->web_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer user_data) {
    auto* state = static_cast<ShellState*>(user_data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, state->context->product_name.c_str());
    const SemanticVersion& version = state->context->package.version;
    webkit_application_info_set_version(info, version.major, version.minor, version.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_web_view), state);
}

GdkPixbuf* load_icon(std::string_view png) {
    if (png.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) return nullptr;
    GdkPixbuf* icon = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        icon = gdk_pixbuf_loader_get_pixbuf(loader);
        if (icon != nullptr) g_object_ref(icon);
    }
    g_object_unref(loader);
    return icon;
}

WebKitWebContext* create_web_context(ShellState& state, const std::filesystem::path& data_root) {
    const std::string data_dir = (data_root / "webview" / "data").string();
    const std::string cache_dir = (data_root / "webview" / "cache").string();
    // Private browsing would keep nothing, the page's local storage included.
    WebKitWebsiteDataManager* data_manager =
        state.context->window.incognito
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                              cache_dir.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    const std::string scheme(page_scheme);
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_asset, &state, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    if (state.options.automation == Automation::On) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), &state);
    }
    return web_context;
}

WebKitUserContentManager* create_content_manager(ShellState& state) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string allowed = std::string(page_origin) + "/*";
    const char* allow_list[] = {allowed.c_str(), nullptr};
    WebKitUserScript* bridge =
        webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    g_signal_connect(content, "script-message-with-reply-received::kavelo", G_CALLBACK(on_command_message), &state);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "kavelo", nullptr);
    return content;
}

// The window record's options that GTK can express. Transparency, content
// protection and the https form of the page's scheme have no counterpart
// here; the configuration leaves them off.
void apply_window_options(GtkWindow* window, const WindowConfig& config) {
    gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(window, config.closable ? TRUE : FALSE);
    gtk_window_set_accept_focus(window, config.focus ? TRUE : FALSE);
    gtk_window_set_focus_on_map(window, config.focus ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
    gtk_window_set_keep_below(window, config.always_on_bottom ? TRUE : FALSE);
    if (config.visible_on_all_workspaces) gtk_window_stick(window);
    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);
    if (!config.maximizable || !config.minimizable) {
        // The window manager learns which of its functions the window offers.
        g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
            const auto* options = static_cast<const WindowConfig*>(data);
            int functions = GDK_FUNC_ALL;
            if (!options->maximizable) functions |= GDK_FUNC_MAXIMIZE;
            if (!options->minimizable) functions |= GDK_FUNC_MINIMIZE;
            // With GDK_FUNC_ALL set, the other flags name what is taken away.
            gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(functions));
        }), const_cast<WindowConfig*>(&config));
    }
}

class GtkWebKitShell final : public ShellBuilder {
public:
    explicit GtkWebKitShell(ShellOptions options) { state_.options = options; }

    void set_command_handler(CommandHandler handler) override { state_.handler = std::move(handler); }
    void set_setup(SetupStep setup) override { state_.setup = std::move(setup); }

    Result<RunOutcome> run(AppContext context) override {
        if (!gtk_init_check(nullptr, nullptr)) return fail("Die Anzeige konnte nicht geöffnet werden.");
        state_.context = std::make_unique<AppContext>(std::move(context));
        state_.app = std::make_unique<GtkAppHandle>(*state_.context);
        state_.content_policy = content_security_policy(*state_.context);
        auto data_root = state_.app->app_data_dir();
        if (!data_root) return std::move(data_root).take_error();

        const WindowConfig& config = state_.context->window;
        WebKitWebContext* web_context = create_web_context(state_, *data_root);
        WebKitUserContentManager* content = create_content_manager(state_);
        state_.web_view = WEBKIT_WEB_VIEW(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content,
            "is-controlled-by-automation", state_.options.automation == Automation::On ? TRUE : FALSE, nullptr));
        g_object_unref(content);
        g_signal_connect(state_.web_view, "decide-policy", G_CALLBACK(decide_policy), &state_);
        g_signal_connect(state_.web_view, "load-changed", G_CALLBACK(on_load_changed), &state_);
        if (state_.context->window.drag_drop_enabled) connect_file_drops(state_);
        state_.updater = std::make_unique<updater::UpdaterService>(
            state_.context->updater, state_.context->package.version, &state_.stopping);

        WebKitSettings* settings = webkit_web_view_get_settings(state_.web_view);
        webkit_settings_set_enable_javascript(settings, TRUE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        // WebKitGTK has no zoom keys of its own and the shell binds none.

        state_.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* window = GTK_WINDOW(state_.window);
        gtk_window_set_title(window, config.title.c_str());
        gtk_window_set_role(window, config.label.c_str());
        gtk_window_set_default_size(window, config.width, config.height);
        GdkGeometry limits{};
        limits.min_width = config.min_width;
        limits.min_height = config.min_height;
        gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
        gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
        apply_window_options(window, config);
        if (config.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
        if (GdkPixbuf* icon = load_icon(state_.context->default_window_icon_png)) {
            gtk_window_set_icon(window, icon);
            g_object_unref(icon);
        }
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state_.web_view));
        g_signal_connect(state_.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);

        // Ready before the page can send its first command.
        state_.commands = std::make_unique<CommandWorker>();
        webkit_web_view_load_uri(state_.web_view, page_address(config.page).c_str());
        if (config.visible) {
            gtk_widget_show_all(state_.window);
            if (config.focus) gtk_window_present(window);
        }

        if (state_.setup) {
            if (auto setup = state_.setup(*state_.app); !setup) return std::move(setup).take_error();
        }
        // A request to end the program (kill, log-out, Ctrl+C) ends it as
        // closing the window does, so that its children and work files go.
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            g_unix_signal_add(signal, +[](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            }, nullptr);
        }
        gtk_main();
        // No waiting command starts any more; then the running command's
        // children end, and the command cleans up after them (keeping no
        // unfinished result under a name the user chose) and returns.
        state_.commands->close();
        platform::end_child_processes();
        state_.commands->wait();
        stop_updater(state_);

        // On a restart the window is left as it is: the new process replaces
        // this one and takes the window with it.
        if (state_.app->restart_requested) return RunOutcome::RestartRequested;
        g_object_unref(web_context);
        return RunOutcome::WindowClosed;
    }

private:
    ShellState state_;
};

}  // namespace

std::unique_ptr<ShellBuilder> make_desktop_shell(ShellOptions options) {
    return std::make_unique<GtkWebKitShell>(options);
}

}  // namespace kavelo::shell
