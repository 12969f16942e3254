// The shell's updater: looks for a strictly newer version in the manifest at
// the configured HTTPS address, downloads the package into memory and checks
// its signature with the configured key before anything could start it.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "lib/app_context.hpp"
#include "lib/result.hpp"
#include "updater/manifest.hpp"
#include "updater/update_transfer.hpp"

namespace kavelo::updater {

class UpdaterService {
public:
    UpdaterService(UpdaterConfig config, SemanticVersion current, const std::atomic<bool>* cancel);

    const SemanticVersion& current_version() const { return current_; }

    // The offered update, or none when the server has nothing newer.
    Result<std::optional<UpdateOffer>> check(std::chrono::milliseconds timeout) const;

    // The package's bytes, after their signature has been verified.
    Result<std::string> download(const UpdateOffer& offer, const DownloadEvents& events) const;

    // Starts the verified installer. Only the Windows build can do so; here
    // it refuses.
    Status install(const UpdateOffer& offer, const std::string& package) const;

private:
    TransferSettings transfer_settings() const;

    UpdaterConfig config_;
    SemanticVersion current_;
    const std::atomic<bool>* cancel_;
};

}  // namespace kavelo::updater
