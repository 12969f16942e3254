/*
 * Writes a file under a temporary name and moves it to its target on commit. An object goes from
 * create through any number of writes to one commit. A non-null file_ means that the stream is
 * open and the temporary file still has to be dealt with; the destructor relies on this to clean
 * up after an output that was not committed.
 */
#include "pdf/pending_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "lib/uuid.hpp"
#include "pdf/pdf_paths.hpp"
#include "platform/file_replace.hpp"
#include "platform/os_error.hpp"

namespace kavelo {

namespace {

#ifdef KAVELO_TEST_HOOKS
// KAVELO_TEST_FAULT=pdf-save makes every output fail half-way through its
// first write.
bool save_fault() {
    const char* fault = std::getenv("KAVELO_TEST_FAULT");
    return fault != nullptr && std::string_view(fault) == "pdf-save";
}
#endif

}  // namespace

Result<PendingOutput> PendingOutput::create(const std::filesystem::path& target) {
    const auto name = last_path_component(target).value_or("output");
    const auto folder = parent_folder(target).value_or(std::filesystem::path());
    // For out/a.pdf this gives out/.a.pdf-{uuid}.tmp. Sharing the target's folder keeps the final
    // move within one directory.
    const auto temporary = (folder.empty() ? std::filesystem::path(".") : folder) / ("." + name + "-" + new_uuid_v4() + ".tmp");
    // "x": never reuse a file that exists already.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr) return fail(platform::last_os_error_text());
    return PendingOutput(target, temporary, file);
}

PendingOutput::PendingOutput(std::filesystem::path target, std::filesystem::path temporary, std::FILE* file)
    : target_(std::move(target)), temporary_(std::move(temporary)), file_(file) {}

// The source's file_ becomes null, so its destructor does not delete the file that now belongs to
// the new object.
PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      file_(std::exchange(other.file_, nullptr)),
      size_(other.size_) {}

PendingOutput::~PendingOutput() { abandon(); }

void PendingOutput::abandon() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

Status PendingOutput::write(std::string_view bytes) {
    if (file_ == nullptr) return fail(platform::os_error_text(EBADF));
#ifdef KAVELO_TEST_HOOKS
    if (save_fault()) {
        // Half of the bytes reach the file, then the disk is full.
        std::fwrite(bytes.data(), 1, bytes.size() / 2, file_);
        return fail(platform::os_error_text(ENOSPC));
    }
#endif
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        return fail(platform::last_os_error_text());
    }
    // Counts bytes handed to the stream; some may still be buffered, so a full disk can show up as
    // late as commit().
    size_ += bytes.size();
    return {};
}

Status PendingOutput::commit() {
    if (file_ == nullptr) return fail(platform::os_error_text(EBADF));
    // fflush empties the stream's buffer into the system and fsync then forces it to disk. Both
    // come before the move, so the target name is not given to data still in memory.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) {
        // The text is fetched first because closing and removing can change errno.
        auto error = platform::last_os_error_text();
        abandon();
        return fail(error);
    }
    // After fclose the stream is unusable even on failure. Clearing file_ first prevents a second
    // close, but also turns abandon() into a no-op, so the failure paths below remove the
    // temporary file themselves.
    std::FILE* file = std::exchange(file_, nullptr);
    if (std::fclose(file) != 0) {
        auto error = platform::last_os_error_text();
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        return fail(error);
    }
    if (auto moved = platform::replace_file(temporary_, target_); !moved) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        return moved;
    }
    return {};
}

}  // namespace kavelo
