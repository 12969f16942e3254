/*
 * Turns the manifest text into an offer, testing the presence and type of each field before its
 * value is read. The version is compared first, so a manifest with nothing newer gives an empty
 * result without a look at its other fields. The address test and the version order are also used
 * by the transfers and by the check of the signed version.
 */
#include "updater/manifest.hpp"

#include <tuple>

#include "lib/json_record.hpp"
#include "lib/letter_case.hpp"

namespace kavelo::updater {

// Chosen at compile time. read_manifest looks this text up unchanged under "platforms", so it must
// match the manifest's key exactly.
std::string_view platform_key() {
#if defined(_WIN32)
    return "windows-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-x86_64";
#endif
}

bool is_https_address(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (address.size() <= scheme.size() || !ascii_equal_ignore_case(address.substr(0, scheme.size()), scheme)) {
        return false;
    }
    const char first = address[scheme.size()];
    return first != '/' && first != '?' && first != '#' && address.find_first_of(" \t\r\n") == std::string_view::npos;
}

// Compares major, then minor, then patch, so 3.0.0 is newer than 2.9.9. Equal versions are not
// newer in either direction, which check_signed_version uses as its test for equality.
bool is_newer(const SemanticVersion& candidate, const SemanticVersion& current) {
    return std::tie(candidate.major, candidate.minor, candidate.patch) >
           std::tie(current.major, current.minor, current.patch);
}

Result<std::optional<UpdateOffer>> read_manifest(std::string_view text, const SemanticVersion& current,
                                                 std::string_view platform) {
    auto parsed = json::parse(text);
    const std::string prefix = "Das Update-Manifest ist ungültig: ";
    if (!parsed || !parsed->is_object()) return fail(prefix + "kein JSON-Objekt.");
    const json::Value& manifest = *parsed;
    if (!manifest.contains("version") || !manifest["version"].is_string()) {
        return fail(prefix + "die Version fehlt.");
    }
    auto version = SemanticVersion::parse(manifest["version"].get<std::string>());
    if (!version) return fail(prefix + "die Version „" + manifest["version"].get<std::string>() + "“ ist unlesbar.");
    // An equal or older version is a success without an offer, even if the manifest lacks a
    // package for this platform.
    if (!is_newer(*version, current)) return std::optional<UpdateOffer>();

    UpdateOffer offer;
    offer.version = *version;
    // Both texts are optional: an absent or null field leaves the empty string, while another type
    // is an error.
    for (auto [key, target] : {std::pair{"notes", &offer.notes}, std::pair{"pub_date", &offer.date}}) {
        if (!manifest.contains(key) || manifest[key].is_null()) continue;
        if (!manifest[key].is_string()) return fail(prefix + "„" + key + "“ ist kein Text.");
        *target = manifest[key].get<std::string>();
    }
    const std::string key(platform);
    if (!manifest.contains("platforms") || !manifest["platforms"].is_object() || !manifest["platforms"].contains(key) ||
        !manifest["platforms"][key].is_object()) {
        return fail("Das Update-Manifest enthält kein Paket für diese Plattform (" + key + ").");
    }
    const json::Value& entry = manifest["platforms"][key];
    if (!entry.contains("url") || !entry["url"].is_string() || !entry.contains("signature") ||
        !entry["signature"].is_string() || entry["signature"].get<std::string>().empty()) {
        return fail(prefix + "Adresse oder Signatur des Pakets fehlt.");
    }
    offer.url = entry["url"].get<std::string>();
    if (!is_https_address(offer.url)) return fail("Das Update-Paket muss über HTTPS geladen werden.");
    offer.signature = entry["signature"].get<std::string>();
    // The size is mandatory because download_package uses it both as its limit and as the exact
    // length to expect.
    if (!entry.contains("size") || !entry["size"].is_number_unsigned() || entry["size"].get<std::uint64_t>() == 0) {
        return fail(prefix + "die Größe des Pakets fehlt.");
    }
    offer.size = entry["size"].get<std::uint64_t>();
    // The cap is 536870912 bytes; a package of exactly that size still passes.
    if (offer.size > package_size_cap) return fail("Das Update-Paket ist zu groß.");
    return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace kavelo::updater
