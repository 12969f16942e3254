#include "platform/folders.hpp"

#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "lib/utf8.hpp"
#include "platform/os_error.hpp"

namespace fs = std::filesystem;

namespace kavelo::platform {

namespace {

std::optional<fs::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return fs::path(home);
    const char* from_passwd = g_get_home_dir();
    if (from_passwd != nullptr && from_passwd[0] == '/') return fs::path(from_passwd);
    return std::nullopt;
}

// XDG_DOWNLOAD_DIR of user-dirs.dirs, as GLib reads it.
std::optional<fs::path> xdg_download_dir() {
    const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder == nullptr || folder[0] != '/') return std::nullopt;
    return fs::path(folder);
}

}  // namespace

Result<fs::path> app_data_dir(const std::string& identifier) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / identifier;
    }
    const auto home = home_dir();
    if (!home) return fail("Der Heimordner des Benutzers ist nicht bekannt.");
    return *home / ".local" / "share" / identifier;
}

std::optional<fs::path> downloads_dir() {
    const auto home = home_dir();
    if (!home) return std::nullopt;
    fs::path folder = xdg_download_dir().value_or(*home / "Downloads");
    // Windows always has this folder; a Linux account that never ran a desktop
    // session may lack it, so it is made here as xdg-user-dirs would. When that
    // fails, the folder check of the caller says why.
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

std::optional<std::vector<std::string>> folder_entry_names(const fs::path& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return std::nullopt;
    std::vector<std::string> names;
    // A run of failed reads this long means the listing itself is broken.
    constexpr int most_failures_in_a_row = 64;
    int failures = 0;
    while (failures < most_failures_in_a_row) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno == 0) break;  // the end of the listing
            ++failures;             // this entry cannot be read: skipped
            continue;
        }
        failures = 0;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

fs::path temp_dir() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') return fs::path(tmp);
    return fs::path("/tmp");
}

std::optional<fs::path> executable_path() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return exe;
}

std::optional<fs::path> resource_dir() {
    const auto exe = executable_path();
    if (!exe) return std::nullopt;
    const fs::path folder = exe->parent_path();
    std::error_code error;
    const fs::path installed = folder.parent_path() / "share" / "kavelo";
    if (folder.filename() == "bin" && fs::is_directory(installed, error)) return installed;
    return folder;
}

std::vector<fs::path> font_dirs() {
    std::vector<fs::path> folders;
    if (auto home = home_dir()) folders.push_back(*home / ".local/share/fonts");
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts/truetype/liberation");
    folders.emplace_back("/usr/share/fonts/truetype/crosextra");
    return folders;
}

char path_list_separator() { return ':'; }

std::string path_text(const fs::path& path) { return decode_utf8_lossy(path.native()); }

}  // namespace kavelo::platform
