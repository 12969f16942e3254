/*
 * Turns the build's constants into one checked AppContext and derives texts and page files from
 * it. build_app_context copies the settings, takes over the asset table and throws as soon as an
 * address or the version text fails its check, so a half-filled context never reaches the caller.
 * Afterwards AssetTable::find picks a file, decompress_asset unpacks it and reports damage as an
 * error result, and content_security_policy builds the policy from the script hashes and the
 * suggestion address.
 */
#include "lib/app_context.hpp"

#include <brotli/decode.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "app_config.hpp"

namespace kavelo {

namespace {

// Takes "0" and "12" but refuses "", "01", "+1" and "1a": from_chars reads no plus sign, and the
// end pointer must reach the end of the text. A number too large for unsigned comes back as an
// error code and is refused as well.
bool parse_number(std::string_view text, unsigned& out) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Accepts an absolute http(s) address with a host.
bool is_valid_url(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.substr(0, scheme.size()) == scheme) {
            const auto host = url.substr(scheme.size());
            return !host.empty() && host.front() != '/' && host.find(' ') == std::string_view::npos;
        }
    }
    return false;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    SemanticVersion version;
    const auto first = text.find('.');
    // Without a first dot, second becomes npos too; searching from first + 1 would wrap round to
    // position 0.
    const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos || !parse_number(text.substr(0, first), version.major) ||
        !parse_number(text.substr(first + 1, second - first - 1), version.minor) ||
        !parse_number(text.substr(second + 1), version.patch)) {
        return fail("unexpected version text: " + std::string(text));
    }
    return version;
}

std::string SemanticVersion::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// Compares paths exactly and returns the first match, or null when there is none. The pointer
// refers into the assets vector, so it must not be used after that vector has changed.
const EmbeddedAsset* AssetTable::find(std::string_view path) const {
    for (const auto& asset : assets) {
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
    std::string content(asset.original_size, '\0');
    // Goes in as the room available and comes back as the number of bytes written.
    size_t decoded_size = content.size();
    const auto status = BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded_size,
                                                reinterpret_cast<uint8_t*>(content.data()));
    // Decoding can succeed with fewer bytes than the buffer holds, so the size is compared too;
    // otherwise the content would end in leftover zero bytes.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.original_size) {
        return fail("Eingebettete Datei ist beschädigt: " + std::string(asset.path));
    }
    return content;
}

AppContext build_app_context(AssetTable assets) {
#ifdef KAVELO_TEST_HOOKS
    if (const char* fault = std::getenv("KAVELO_TEST_FAULT"); fault != nullptr && std::string_view(fault) == "app-context") {
        throw std::runtime_error("test fault while building the application context");
    }
#endif
    AppContext context;
    context.product_name = config::product_name;
    context.version_text = config::version;
    context.identifier = config::identifier;

    context.window.label = config::window_label;
    context.window.page = config::window_page;
    context.window.title = config::window_title;
    context.window.width = config::window_width;
    context.window.height = config::window_height;
    context.window.min_width = config::window_min_width;
    context.window.min_height = config::window_min_height;
    context.window.centered = config::window_centered;
    context.window.resizable = config::window_resizable;

    if (!is_valid_url(config::dev_url)) throw std::runtime_error("invalid development address");
    context.dev_url = config::dev_url;
    context.frontend_dist = config::frontend_dist;
    context.icons.assign(std::begin(config::icons), std::end(config::icons));

    context.updater.endpoints = {config::updater_endpoint};
    context.updater.public_key = config::updater_public_key;
#ifdef KAVELO_TEST_HOOKS
    // A stand-in update server for the tests, trusted through its own CA.
    if (const char* endpoint = std::getenv("KAVELO_TEST_UPDATER_ENDPOINT")) context.updater.endpoints = {endpoint};
    if (const char* key = std::getenv("KAVELO_TEST_UPDATER_PUBKEY")) context.updater.public_key = key;
    if (const char* ca = std::getenv("KAVELO_TEST_UPDATER_CA")) context.updater.extra_ca_file = ca;
#endif
    if (!is_valid_url(config::address_suggestion_base)) throw std::runtime_error("invalid address-suggestion address");
    context.security.address_suggestion_base = config::address_suggestion_base;

    context.assets = std::move(assets);

    // version_text keeps the configured text, while the package gets the parsed numbers; a text
    // that does not parse stops the build of the context here.
    auto version = SemanticVersion::parse(config::version);
    if (!version) throw std::runtime_error(version.error().message);
    // Filled by position: the order must follow the members of PackageInfo. Most of them are
    // strings, so two swapped values would still compile.
    context.package = PackageInfo{config::product_name, *version, config::package_authors,
                                  config::package_description, config::package_name};
    context.default_window_icon_png = embedded_window_icon_png();
    context.permissions = resolved_permission_tables();
    return context;
}

std::string content_security_policy(const AppContext& context) {
    std::string scripts = "'self'";
    // Hashes are inserted as they stand, so each must already be a complete source expression with
    // its single quotes, in the form 'sha256-…'.
    for (const auto& hash : context.assets.script_hashes) scripts += " " + hash;
    const std::string& suggestions = context.security.address_suggestion_base;
    return "default-src 'self'; script-src " + scripts + "; style-src 'self'; style-src-elem 'self'; "
           "style-src-attr 'unsafe-inline'; img-src 'self' data:; font-src 'self'; connect-src 'self' " + suggestions +
           "; frame-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'";
}

}  // namespace kavelo
