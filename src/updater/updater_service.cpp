/*
 * Joins the parts of the updater: check finds an offer, and download takes that offer, loads the
 * package and proves it. The package's bytes are handed out only after the signature and the
 * signed version have both passed. Neither call changes the service, and both block their thread
 * during the transfer.
 */
#include "updater/updater_service.hpp"

#include "updater/minisign.hpp"
#include "updater/signed_version.hpp"

namespace kavelo::updater {

// The flag is kept as a bare pointer, so it must outlive the service and its transfers.
UpdaterService::UpdaterService(UpdaterConfig config, SemanticVersion current, const std::atomic<bool>* cancel)
    : config_(std::move(config)), current_(current), cancel_(cancel) {}

TransferSettings UpdaterService::transfer_settings() const { return TransferSettings{config_.extra_ca_file, cancel_}; }

Result<std::optional<UpdateOffer>> UpdaterService::check(std::chrono::milliseconds timeout) const {
    if (config_.endpoints.empty()) return fail("Es ist keine Update-Adresse eingerichtet.");
    // The addresses are tried in order; the last failure is reported.
    Error last = fail("Das Update-Manifest konnte nicht geladen werden.");
    // Only a failed transfer leads to the next address. The first manifest that loads decides,
    // even if it is invalid or offers nothing newer. Each address gets the full time-out, so two
    // at 15 s can take 30 s.
    for (const auto& endpoint : config_.endpoints) {
        auto text = fetch_manifest(endpoint, timeout, transfer_settings());
        if (!text) {
            last = std::move(text).take_error();
            continue;
        }
        return read_manifest(*text, current_, platform_key());
    }
    return last;
}

Result<std::string> UpdaterService::download(const UpdateOffer& offer, const DownloadEvents& events) const {
    // Tested before the transfer, so that no package is loaded that could not be verified.
    if (config_.public_key.empty()) return fail("Für Updates ist kein öffentlicher Schlüssel eingerichtet.");
    auto package = download_package(offer.url, offer.size, transfer_settings(), events);
    if (!package) return package;
    // Has to precede the version check, which takes the trusted comment at its word.
    auto trusted_comment = verify_minisign(*package, offer.signature, config_.public_key);
    if (!trusted_comment) return std::move(trusted_comment).take_error();
    // The manifest's version is not signed: the signature must name it.
    if (auto bound = check_signed_version(*trusted_comment, offer.version, current_); !bound) {
        return std::move(bound).take_error();
    }
    return package;
}

Status UpdaterService::install(const UpdateOffer&, const std::string&) const {
    return fail(
        "Updates können unter Linux nicht vom Programm installiert werden. Bitte installieren Sie die neue Version "
        "über die Paketverwaltung.");
}

}  // namespace kavelo::updater
