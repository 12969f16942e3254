#include "platform/replacing_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "lib/uuid.hpp"
#include "platform/file_replace.hpp"
#include "platform/file_types.hpp"
#include "platform/os_error.hpp"

namespace fs = std::filesystem;

namespace kavelo::platform {

namespace {

#ifdef KAVELO_TEST_HOOKS
// KAVELO_TEST_FAULT=interrupted-write makes every replacing write fail
// half-way through its first write, as a full disk would.
bool interrupted_write() {
    const char* fault = std::getenv("KAVELO_TEST_FAULT");
    return fault != nullptr && std::string_view(fault) == "interrupted-write";
}
#endif

// The target as it stands now: whether it exists, and its permissions.
struct ExistingTarget {
    bool exists = false;
    mode_t mode = 0;
};

// Refuses a target that exists but is not a regular file or may not be
// written; the probe never blocks, whatever the file is.
Result<ExistingTarget> examine_target(const fs::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return ExistingTarget{};
        return fail(last_os_error_text());
    }
    if (!S_ISREG(info.st_mode)) return fail(not_a_regular_file_text(info.st_mode));
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return fail(last_os_error_text());
    ::close(probe);
    return ExistingTarget{true, info.st_mode};
}

}  // namespace

Result<ReplacingWrite> ReplacingWrite::begin(const fs::path& requested, TargetCheck check) {
    if (has_nul(requested)) return fail(os_error_text(EINVAL));
    auto resolved = resolve_links(requested);
    if (!resolved) return resolved.error();
    const fs::path target = std::move(resolved).value();
    ExistingTarget existing;
    if (check == TargetCheck::AtBegin) {
        auto checked = examine_target(target);
        if (!checked) return checked.error();
        existing = *checked;
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const fs::path temporary = folder / ("." + new_uuid_v4() + ".tmp");
    // "x": never reuse a file that exists already.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr) return fail(last_os_error_text());
    if (existing.exists) ::fchmod(::fileno(file), existing.mode & 07777);
    return ReplacingWrite(target, temporary, file);
}

ReplacingWrite::ReplacingWrite(fs::path target, fs::path temporary, std::FILE* file)
    : target_(std::move(target)), temporary_(std::move(temporary)), file_(file) {}

ReplacingWrite::ReplacingWrite(ReplacingWrite&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      file_(std::exchange(other.file_, nullptr)),
      finished_(std::exchange(other.finished_, false)),
      size_(other.size_) {}

ReplacingWrite::~ReplacingWrite() { abandon(); }

void ReplacingWrite::abandon() {
    if (file_ == nullptr && !finished_) return;
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    finished_ = false;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

Status ReplacingWrite::check_target() const {
    auto existing = examine_target(target_);
    if (!existing) return existing.error();
    return {};
}

Status ReplacingWrite::finish_writing() {
    if (file_ == nullptr) return fail(os_error_text(EBADF));
    if (std::fflush(file_) != 0) {
        auto error = last_os_error_text();
        abandon();
        return fail(error);
    }
    std::FILE* file = std::exchange(file_, nullptr);
    finished_ = true;
    if (std::fclose(file) != 0) {
        auto error = last_os_error_text();
        abandon();
        return fail(error);
    }
    return {};
}

Status ReplacingWrite::write(std::string_view bytes) {
    if (file_ == nullptr) return fail(os_error_text(EBADF));
#ifdef KAVELO_TEST_HOOKS
    if (interrupted_write()) {
        std::fwrite(bytes.data(), 1, bytes.size() / 2, file_);
        return fail(os_error_text(ENOSPC));
    }
#endif
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        return fail(last_os_error_text());
    }
    size_ += bytes.size();
    return {};
}

Status ReplacingWrite::commit() {
    if (!finished_) {
        if (auto written = finish_writing(); !written) return written;
    }
    return commit_finished();
}

// The target is checked again (it may have changed while the file was
// written). The file at the temporary path may be another than the one
// written (a conversion replaced it): it is flushed to disk by its path
// before it takes the target's place.
Status ReplacingWrite::commit_finished() {
    auto existing = examine_target(target_);
    if (!existing) {
        abandon();
        return existing.error();
    }
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        auto error = last_os_error_text();
        abandon();
        return fail(error);
    }
    if (existing->exists) ::fchmod(fd, existing->mode & 07777);
    const bool synced = ::fsync(fd) == 0;
    const std::string sync_error = synced ? std::string() : last_os_error_text();
    ::close(fd);
    if (!synced) {
        abandon();
        return fail(sync_error);
    }
    Status moved = replace_file(temporary_, target_);
    if (!moved) {
        abandon();
        return moved;
    }
    finished_ = false;
    return {};
}

}  // namespace kavelo::platform
