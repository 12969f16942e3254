#include "lib/writable_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/uuid.hpp"
#include "platform/os_error.hpp"

namespace kavelo {

namespace {

Status write_test_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(platform::last_os_error_text());
    static constexpr char content[] = "test";
    const ssize_t written = ::write(fd, content, 4);
    const int write_errno = errno;
    const int close_result = ::close(fd);
    if (written != 4) return fail(platform::os_error_text(written < 0 ? write_errno : ENOSPC));
    if (close_result != 0) return fail(platform::last_os_error_text());
    return {};
}

}  // namespace

Status check_writable_folder(const std::string& folder) {
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0) return fail("Der ausgewählte Ordner existiert nicht.");
    if (!S_ISDIR(info.st_mode)) return fail("Der ausgewählte Pfad ist kein Ordner.");

    std::string test_file = folder;
    if (test_file.back() != '/') test_file += '/';
    test_file += ".notariats-app-write-test-" + new_uuid_v4();

    if (auto written = write_test_file(test_file); !written) {
        return fail("Der Ordner ist nicht beschreibbar: " + written.error().message);
    }
    if (::unlink(test_file.c_str()) != 0) {
        return fail("Schreibtest konnte nicht bereinigt werden: " + platform::last_os_error_text());
    }
    return {};
}

}  // namespace kavelo
