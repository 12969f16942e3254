// A bare WebKitGTK window that loads one local page: the yardstick for the
// program's start. Driven by WebKitWebDriver like the program itself.
//
//   bench_bare_webview [--automation] PAGE.html
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

// Filled in main before gtk_main starts, so the automation callback, which runs from the main
// loop, finds a view to return.
WebKitWebView* view = nullptr;

// Hands the session the view that already sits in the window, so the driver steers the page main
// loads instead of a second view.
WebKitWebView* automation_view(WebKitAutomationSession*, gpointer) { return view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "BareWebView");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    bool automation = false;
    const char* page = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) automation = true;
        else page = argv[i];
    }
    // Status 2 marks wrong usage; GTK has not been started at this point.
    if (page == nullptr) {
        g_printerr("usage: bench_bare_webview [--automation] PAGE.html\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    if (automation) {
        // Without this permission the context accepts no automation session, and
        // automation-started is not emitted.
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    // Both properties are construct-only, so they have to be passed to g_object_new and cannot be
    // set on a finished view.
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation",
                                        automation ? TRUE : FALSE, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1120, 760);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // g_filename_to_uri takes absolute paths only and returns a new string, which is freed after
    // the load call.
    gchar* uri = g_filename_to_uri(page, nullptr, nullptr);
    webkit_web_view_load_uri(view, uri);
    g_free(uri);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
