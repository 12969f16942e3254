// The open and save dialogs, as GtkFileChooserNative (the desktop portal's
// dialog where there is one, else GTK's own), modal to the main window.
#include <filesystem>
#include <string>

#include "platform/folders.hpp"
#include "shell/file_filter.hpp"
#include "shell/gtk_shell_state.hpp"

namespace kavelo::shell {

namespace {

enum class Role { Open, Save };

// Carries one dialog from show_dialog() to on_response(), which deletes it. It lives on the heap
// because show_dialog() returns while the dialog is still open.
struct DialogRequest {
    GtkFileChooserNative* dialog = nullptr;
    Reply reply;
    Role role = Role::Open;
    bool multiple = false;
};

// A missing key, a value of another type and options that are no object all give the empty string,
// so callers need no check of their own.
std::string text_option(const json::Value& options, const char* key) {
    return options.is_object() && options.contains(key) && options[key].is_string() ? options[key].get<std::string>()
                                                                                     : std::string();
}

// Only a JSON true counts; the text "true" or the number 1 gives false.
bool flag_option(const json::Value& options, const char* key) {
    return options.is_object() && options.contains(key) && options[key].is_boolean() && options[key].get<bool>();
}

// Each filter {name, extensions}; extensions match in any letter case.
void add_filters(GtkFileChooser* chooser, const json::Value& options) {
    if (!options.is_object() || !options.contains("filters") || !options["filters"].is_array()) return;
    for (const auto& entry : options["filters"]) {
        // A malformed entry is skipped by itself; the filters after it are still added.
        if (!entry.is_object() || !entry.contains("extensions") || !entry["extensions"].is_array()) continue;
        // A new filter has a floating reference, which the chooser takes over when the filter is
        // added; that is why nothing is released here.
        GtkFileFilter* filter = gtk_file_filter_new();
        const std::string name = text_option(entry, "name");
        gtk_file_filter_set_name(filter, name.c_str());
        for (const auto& extension : entry["extensions"]) {
            if (extension.is_string()) {
                gtk_file_filter_add_pattern(filter, extension_pattern(extension.get<std::string>()).c_str());
            }
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// The proposed path: an existing folder opens there; a file path opens its
// folder and proposes its name.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path, Role role) {
    if (default_path.empty()) {
        // Without a proposal the dialog starts in the home folder, not in the
        // list of recent files (where no folder can be chosen).
        gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
        return;
    }
    namespace fs = std::filesystem;
    // With an error code these checks return false instead of throwing, so a path that cannot be
    // examined is treated like one that does not exist.
    std::error_code error;
    const fs::path path(default_path);
    if (fs::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    const fs::path folder = path.parent_path();
    // A bare name such as "out.pdf" has an empty parent: no folder is set then, and for saving
    // only the name is proposed.
    if (!folder.empty() && fs::is_directory(folder, error)) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    // Saving takes the name alone, since the file need not exist yet: "/home/u/out.pdf" opens
    // "/home/u" and proposes "out.pdf". Opening selects the file, so it has to exist.
    if (role == Role::Save && !path.filename().empty()) {
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    } else if (role == Role::Open && fs::exists(path, error)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
}

std::string path_of(GFile* file) {
    // GIO returns null for a file without a local path, which becomes the empty string here.
    // Otherwise the text is a new allocation that must be freed; g_free also accepts null.
    char* raw = g_file_get_path(file);
    std::string text = raw != nullptr ? platform::path_text(std::filesystem::path(raw)) : std::string();
    g_free(raw);
    return text;
}

void on_response(GtkNativeDialog*, gint response, gpointer user_data) {
    auto* request = static_cast<DialogRequest*>(user_data);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog);
    json::Value answer;  // null: cancelled
    // Cancelling or closing the dialog arrives with another response code and leaves the answer
    // null.
    if (response == GTK_RESPONSE_ACCEPT) {
        // With multiple selection the page gets an array, even for a single file; without it, a
        // plain string. Files without a path are left out.
        if (request->multiple) {
            answer = json::Value::array();
            GSList* files = gtk_file_chooser_get_files(chooser);
            for (GSList* item = files; item != nullptr; item = item->next) {
                const std::string path = path_of(G_FILE(item->data));
                if (!path.empty()) answer.push_back(path);
            }
            // The list and a reference to each file in it belong to the caller, so both are
            // released.
            g_slist_free_full(files, g_object_unref);
        } else if (GFile* file = gtk_file_chooser_get_file(chooser)) {
            const std::string path = path_of(file);
            if (!path.empty()) answer = path;
            g_object_unref(file);
        }
    }
    // The answer has to go out before the request is deleted, because the request holds the reply.
    // The dialog is no child of the window; the reference from its creation is released here.
    request->reply->resolve(answer);
    g_object_unref(request->dialog);
    delete request;
}

void show_dialog(ShellState& state, const json::Value& options, Reply reply, Role role) {
    // "directory" and "multiple" count only for opening; a save dialog ignores them.
    const bool directory = role == Role::Open && flag_option(options, "directory");
    const GtkFileChooserAction action = role == Role::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory        ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = text_option(options, "title");
    auto* request = new DialogRequest;
    request->reply = std::move(reply);
    request->role = role;
    request->multiple = role == Role::Open && flag_option(options, "multiple");
    request->dialog = gtk_file_chooser_native_new(title.c_str(), GTK_WINDOW(state.window), action,
                                                  role == Role::Save ? "_Speichern" : "_Öffnen", "_Abbrechen");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request->multiple ? TRUE : FALSE);
    // The page receives paths, so only files that have a local one are offered.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (role == Role::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // File patterns have no use where a folder is chosen.
    if (!directory) add_filters(chooser, options);
    apply_default_path(chooser, text_option(options, "defaultPath"), role);
    // Connected before the dialog is shown, so that no response can be missed.
    g_signal_connect(request->dialog, "response", G_CALLBACK(on_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(request->dialog));
}

}  // namespace

void open_file_dialog(ShellState& state, const json::Value& options, Reply reply) {
    show_dialog(state, options, std::move(reply), Role::Open);
}

void save_file_dialog(ShellState& state, const json::Value& options, Reply reply) {
    show_dialog(state, options, std::move(reply), Role::Save);
}

}  // namespace kavelo::shell
