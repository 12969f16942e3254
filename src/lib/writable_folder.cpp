/*
 * Finds out whether a folder accepts files by trying it: once the path is known to be an existing
 * directory, a small file is written there and deleted. A failed write is translated into a German
 * cause, with the system's text attached as detail.
 */
#include "lib/writable_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/error_detail.hpp"
#include "lib/uuid.hpp"
#include "platform/file_io.hpp"
#include "platform/os_error.hpp"

namespace kavelo {

namespace {

// Why a folder cannot be written to, in words an office can act on.
std::string write_failure_cause(const std::string& system_text) {
    // The code is recovered from the error text; when there is none, 0 matches no case and the
    // general wording is used.
    switch (platform::os_error_code(system_text).value_or(0)) {
        case EACCES:
        case EPERM: return "keine Schreibberechtigung für diesen Ordner";
        case EROFS: return "der Datenträger ist schreibgeschützt";
        case ENOSPC:
        case EDQUOT: return "der Datenträger ist voll";
        case ENOENT:
        case ENOTDIR: return "der Ordner ist nicht mehr vorhanden";
        case EIO: return "Fehler beim Zugriff auf den Datenträger";
        default: return "das System lässt das Schreiben nicht zu";
    }
}

}  // namespace

Status check_writable_folder(const std::string& folder) {
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0) return fail("Der ausgewählte Ordner existiert nicht.");
    if (!S_ISDIR(info.st_mode)) return fail("Der ausgewählte Pfad ist kein Ordner.");

    std::string test_file = folder;
    // back() needs a non-empty string, which the check above ensures.
    if (test_file.back() != '/') test_file += '/';
    // The random part keeps the test from overwriting a file already in the folder.
    test_file += ".notariats-app-write-test-" + new_uuid_v4();

    if (auto written = platform::write_whole_file(test_file, "test"); !written) {
        const auto& system_text = written.error().message;
        return fail(with_technical_detail(
            "Der Ordner ist nicht beschreibbar: " + folder + " (" + write_failure_cause(system_text) + ")",
            system_text));
    }
    // A test file that cannot be removed fails the check, although the write succeeded.
    if (::unlink(test_file.c_str()) != 0) {
        return fail("Schreibtest konnte nicht bereinigt werden: " + platform::last_os_error_text());
    }
    return {};
}

}  // namespace kavelo
