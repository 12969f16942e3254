// The update manifest on the vendor's server (format in the README):
//
//   {"version": "2.2.0", "notes": "...", "pub_date": "2026-12-01T09:00:00Z",
//    "platforms": {"windows-x86_64": {"url": "https://...", "signature": "...", "size": 48213504}}}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_context.hpp"
#include "lib/result.hpp"

namespace kavelo::updater {

// The largest package the updater accepts, whatever the manifest announces.
inline constexpr std::uint64_t package_size_cap = 512ull * 1024 * 1024;

// The manifest's key for this program's platform.
std::string_view platform_key();

struct UpdateOffer {
    SemanticVersion version;
    std::string notes;
    std::string date;
    std::string url;
    std::string signature;
    std::uint64_t size = 0;
};

// The offer of the manifest when its version is strictly newer than current;
// none when it is not. Errors are German sentences.
Result<std::optional<UpdateOffer>> read_manifest(std::string_view text, const SemanticVersion& current,
                                                 std::string_view platform);

// True for https addresses with a host.
bool is_https_address(std::string_view address);

bool is_newer(const SemanticVersion& candidate, const SemanticVersion& current);

}  // namespace kavelo::updater
