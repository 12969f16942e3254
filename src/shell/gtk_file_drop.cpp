// Files dragged onto the window reach the page as the four drag-and-drop
// events ("kavelo://drag-enter", "-over", "-drop", "-leave"). Drags that carry
// no files, and drags out of the page itself, go to the web view as usual.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/folders.hpp"
#include "shell/gtk_shell_state.hpp"

namespace kavelo::shell {

namespace {

// None: no drag is being followed. Asking: the file list was requested and has not come yet.
// Files: the list is here and the page has had its enter event. Other: the drag is left to the web
// view.
enum class DragKind { None, Asking, Files, Other };

// The state of the one drag over the view, shared by all four signal handlers. The drop fields are
// used when the drop comes before the file list; leave_source is 0 while no leave is pending.
struct FileDrag {
    ShellState* state = nullptr;
    DragKind kind = DragKind::None;
    std::vector<std::string> paths;
    int x = 0;
    int y = 0;
    bool drop_waiting = false;
    guint drop_time = 0;
    GdkDragContext* drop_context = nullptr;
    guint leave_source = 0;
};

json::Value position_of(const FileDrag& drag) {
    json::Value position = json::Value::object();
    position["x"] = drag.x;
    position["y"] = drag.y;
    return position;
}

json::Value paths_payload(const FileDrag& drag) {
    json::Value payload = json::Value::object();
    payload["paths"] = drag.paths;
    payload["position"] = position_of(drag);
    return payload;
}

// Gives up the reference to a waiting drop's context. A pending leave is not touched;
// cancel_leave() does that.
void reset(FileDrag& drag) {
    drag.kind = DragKind::None;
    drag.paths.clear();
    drag.drop_waiting = false;
    if (drag.drop_context != nullptr) g_object_unref(drag.drop_context);
    drag.drop_context = nullptr;
}

void cancel_leave(FileDrag& drag) {
    if (drag.leave_source != 0) g_source_remove(drag.leave_source);
    drag.leave_source = 0;
}

bool offers_uri_list(GdkDragContext* context) {
    // Equal names give the same atom, so comparing atoms is enough.
    const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
    for (GList* item = gdk_drag_context_list_targets(context); item != nullptr; item = item->next) {
        if (GDK_POINTER_TO_ATOM(item->data) == uri_list) return true;
    }
    return false;
}

void finish_drop(FileDrag& drag, GdkDragContext* context, guint time) {
    // The event comes first, because reset() clears the paths it carries.
    emit_event(*drag.state, "kavelo://drag-drop", paths_payload(drag));
    // Reports success without asking the source to delete its data: the files are only read, not
    // moved.
    gtk_drag_finish(context, TRUE, FALSE, time);
    reset(drag);
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer user_data) {
    auto& drag = *static_cast<FileDrag*>(user_data);
    cancel_leave(drag);
    if (drag.kind == DragKind::None) {
        // Drags that start in the page, and drags without a file list, are
        // the web view's own.
        if (gtk_drag_get_source_widget(context) == widget || !offers_uri_list(context)) {
            drag.kind = DragKind::Other;
        } else {
            // Set before the request, because on_data_received() ignores data that arrives in any
            // other state.
            drag.kind = DragKind::Asking;
            gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
        }
    }
    // FALSE lets the web view's own handler run; TRUE below ends the signal here.
    if (drag.kind == DragKind::Other) return FALSE;
    drag.x = x;
    drag.y = y;
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    // While the list is still outstanding no "over" is sent, so the page hears "enter" first.
    if (drag.kind == DragKind::Files) emit_event(*drag.state, "kavelo://drag-over", json::Value{{"position", position_of(drag)}});
    return TRUE;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                      guint time, gpointer user_data) {
    auto& drag = *static_cast<FileDrag*>(user_data);
    if (drag.kind != DragKind::Asking) return;
    // Keeps data that was requested here from the web view's handler.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    std::vector<std::string> paths;
    bool only_files = true;
    // Null when the data holds no readable list; the loop then does nothing and the drag counts as
    // one without files.
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
        gchar* filename = g_filename_from_uri(*uri, nullptr, nullptr);
        // An address that is no file URI, such as an https link, makes the whole drag count as no
        // file drag, even if files stand beside it.
        if (filename == nullptr) {
            only_files = false;
            continue;
        }
        paths.push_back(platform::path_text(std::filesystem::path(filename)));
        g_free(filename);
    }
    g_strfreev(uris);
    if (!only_files || paths.empty()) {
        // A link or text: not a file drag. The web view sees the rest of it.
        const bool drop_waiting = drag.drop_waiting;
        reset(drag);
        drag.kind = DragKind::Other;
        if (drop_waiting) {
            // on_drop() has already claimed this drop with TRUE, so it must be finished here, as
            // failed.
            gtk_drag_finish(context, FALSE, FALSE, time);
            drag.kind = DragKind::None;
        }
        return;
    }
    drag.kind = DragKind::Files;
    drag.paths = std::move(paths);
    emit_event(*drag.state, "kavelo://drag-enter", paths_payload(drag));
    // The drop came before the list. The page still gets "enter" and then "drop", in the usual
    // order.
    if (drag.drop_waiting) finish_drop(drag, drag.drop_context, drag.drop_time);
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer user_data) {
    auto& drag = *static_cast<FileDrag*>(user_data);
    // GTK reports a leave just before every drop; the drop ends the drag.
    cancel_leave(drag);
    if (drag.kind == DragKind::Other || drag.kind == DragKind::None) {
        drag.kind = DragKind::None;
        return FALSE;
    }
    drag.x = x;
    drag.y = y;
    if (drag.kind == DragKind::Asking) {
        drag.drop_waiting = true;
        drag.drop_time = time;
        // The context is needed after this handler returns, so it gets a reference of its own,
        // which reset() releases.
        drag.drop_context = GDK_DRAG_CONTEXT(g_object_ref(context));
        return TRUE;
    }
    finish_drop(drag, context, time);
    return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer user_data) {
    auto& drag = *static_cast<FileDrag*>(user_data);
    if (drag.kind == DragKind::Files || drag.kind == DragKind::Asking) {
        // The web view was not shown this drag, so it does not hear of its end either.
        g_signal_stop_emission_by_name(widget, "drag-leave");
    }
    // Decided once the current event is through: a drop that follows at once
    // cancels it.
    cancel_leave(drag);
    drag.leave_source = g_idle_add(
        [](gpointer data) -> gboolean {
            auto& pending = *static_cast<FileDrag*>(data);
            pending.leave_source = 0;
            // A drag that leaves while still Asking ends silently, because the page never had its
            // "enter".
            if (pending.kind == DragKind::Files) emit_event(*pending.state, "kavelo://drag-leave", json::Value());
            // A waiting drop still needs its context and time when the list arrives.
            if (!pending.drop_waiting) reset(pending);
            return G_SOURCE_REMOVE;
        },
        &drag);
}

}  // namespace

void connect_file_drops(ShellState& state) {
    // Lives as long as the web view.
    auto* drag = new FileDrag;
    drag->state = &state;
    GtkWidget* view = GTK_WIDGET(state.web_view);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), drag);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), drag);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), drag);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), drag);
    g_object_set_data_full(G_OBJECT(view), "kavelo-file-drag", drag, [](gpointer data) {
        auto* pending = static_cast<FileDrag*>(data);
        // Without this the idle callback could run on the deleted object.
        cancel_leave(*pending);
        reset(*pending);
        delete pending;
    });
}

}  // namespace kavelo::shell
