#include "lib/writable_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "lib/uuid.hpp"
#include "platform/file_io.hpp"
#include "platform/os_error.hpp"

namespace kavelo {

Status check_writable_folder(const std::string& folder) {
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0) return fail("Der ausgewählte Ordner existiert nicht.");
    if (!S_ISDIR(info.st_mode)) return fail("Der ausgewählte Pfad ist kein Ordner.");

    std::string test_file = folder;
    if (test_file.back() != '/') test_file += '/';
    test_file += ".notariats-app-write-test-" + new_uuid_v4();

    if (auto written = platform::write_whole_file(test_file, "test"); !written) {
        return fail("Der Ordner ist nicht beschreibbar: " + written.error().message);
    }
    if (::unlink(test_file.c_str()) != 0) {
        return fail("Schreibtest konnte nicht bereinigt werden: " + platform::last_os_error_text());
    }
    return {};
}

}  // namespace kavelo
