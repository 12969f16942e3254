// The application context: what the program knows about itself when it is
// built (identity, window, updater settings, embedded page), assembled once
// at start-up and read-only afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/permission_tables.hpp"
#include "lib/result.hpp"

namespace kavelo {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;

    // "major.minor.patch" with plain decimal numbers; no pre-release or build part.
    static Result<SemanticVersion> parse(std::string_view text);
    std::string text() const;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct WindowConfig {
    std::string label;
    std::string page;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool centered = false;
    bool resizable = false;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string public_key;
    // A certificate file trusted besides the system's; set only by test
    // builds, for a stand-in update server.
    std::string extra_ca_file;
};

struct SecurityConfig {
    // The address-suggestion service that the page may connect to.
    std::string address_suggestion_base;
};

// One file of the page, stored Brotli-compressed in the executable.
struct EmbeddedAsset {
    std::string_view path;
    std::string_view mime_type;
    const std::uint8_t* compressed = nullptr;
    std::size_t compressed_size = 0;
    std::size_t original_size = 0;
};

struct AssetTable {
    std::vector<EmbeddedAsset> assets;
    // SHA-256 hash sources of the page's scripts, for a content-security policy.
    std::vector<std::string> script_hashes;
    std::vector<std::string> inline_hashes;

    const EmbeddedAsset* find(std::string_view path) const;
};

// The decompressed content of an embedded asset.
Result<std::string> decompress_asset(const EmbeddedAsset& asset);

struct AppContext {
    std::string product_name;
    std::string version_text;
    std::string identifier;
    WindowConfig window;
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> icons;
    UpdaterConfig updater;
    SecurityConfig security;
    AssetTable assets;
    PackageInfo package;
    // The window icon, a 32 x 32 PNG image.
    std::string_view default_window_icon_png;
    PermissionTables permissions;
};

// The content-security policy the page is served with: scripts and styles
// only from the own origin (scripts also by their hashes), no inline script,
// connections only to the own origin and the address-suggestion service.
std::string content_security_policy(const AppContext& context);

// Assembles the context from the build's configuration and takes over the
// asset table. Throws when a configured value is malformed; start-up turns
// that into its fatal exit.
AppContext build_app_context(AssetTable assets);

// The page files and window icon compiled into this executable.
AssetTable embedded_asset_table();
std::string_view embedded_window_icon_png();

}  // namespace kavelo
