/*
 * Checks paths and file modes for the functions that open files, and follows symbolic links by
 * hand so that a missing target is still a usable answer.
 */
#include "platform/file_types.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os_error.hpp"

namespace fs = std::filesystem;

namespace kavelo::platform {

bool has_nul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

std::string not_a_regular_file_text(mode_t mode) {
    if (S_ISDIR(mode)) return os_error_text(EISDIR);
    if (S_ISFIFO(mode)) return "der Pfad ist eine Pipe (FIFO), keine gewöhnliche Datei";
    if (S_ISSOCK(mode)) return "der Pfad ist ein Socket, keine gewöhnliche Datei";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "der Pfad ist ein Gerät, keine gewöhnliche Datei";
    return "der Pfad ist keine gewöhnliche Datei";
}

Result<fs::path> resolve_links(const fs::path& path) {
    fs::path current = path;
    // 41 rounds allow 40 links: the last round only has to find that the path is no link.
    for (int followed = 0; followed <= 40; ++followed) {
        struct stat info {};
        // A failed lstat also ends the chain, so a path that does not exist is returned as it is.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) return fail(os_error_text(error));
        // A link /a/b holding "c" leads to /a/c.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return fail(os_error_text(ELOOP));
}

}  // namespace kavelo::platform
