/*
 * Decides from tables whether a request or an address is let through, and words the refusal if
 * not. A name is first sorted by its prefix: program commands depend on the origin alone, while
 * shell operations need a matching grant. Whatever matches nothing is refused.
 */
#include "shell/request_check.hpp"

#include <algorithm>


namespace kavelo::shell {

namespace {

std::string refusal_text(std::string_view name) {
    return "Der Vorgang `" + std::string(name) + "` ist für diese Seite nicht freigegeben.";
}

// The window label must match exactly. A local page meets either kind of origin rule, a remote one
// only GrantOrigin::Any.
bool grant_holds(const WindowGrant& grant, std::string_view window, PageOrigin origin) {
    return grant.window == window && (grant.origin == GrantOrigin::Any || origin == PageOrigin::Local);
}

// The scheme of an address as RFC 3986 writes it, in lower case; empty when
// the address has none.
std::string scheme_of(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // Digits and signs count only after the first letter: "a1:" gives "a1", while "1a:" gives
        // an empty scheme.
        if (!letter && !(i > 0 && other)) return {};
        // Setting bit 0x20 lowers an ASCII letter: 'H' (0x48) becomes 'h' (0x68).
        scheme += static_cast<char>(letter ? (c | 0x20) : c);
    }
    return scheme;
}

}  // namespace

bool is_shell_operation(std::string_view name) { return name.starts_with("plugin:"); }

RequestVerdict check_request(const PermissionTables& tables, std::string_view name, std::string_view window,
                             PageOrigin origin) {
    if (!is_shell_operation(name)) {
        // The program's own commands belong to its own pages only.
        if (origin == PageOrigin::Local) return {Route::ProgramCommand, {}};
        return {Route::Refused, refusal_text(name)};
    }
    // Grants add up: one that lacks the operation does not end the search, and a later one may
    // still allow it.
    for (const auto& grant : tables.grants) {
        if (!grant_holds(grant, window, origin)) continue;
        if (std::find(grant.operations.begin(), grant.operations.end(), name) != grant.operations.end()) {
            return {Route::ShellOperation, {}};
        }
    }
    return {Route::Refused, refusal_text(name)};
}

std::string opener_refusal(const PermissionTables& tables, std::string_view address, std::string_view with) {
    const std::string scheme = scheme_of(address);
    const auto& allowed = tables.opener_schemes;
    // The comparison is exact and scheme is already lower case, so table entries must be lower
    // case to match.
    if (!scheme.empty() && std::find(allowed.begin(), allowed.end(), scheme) != allowed.end()) return {};
    std::string text = "Die Adresse `" + std::string(address) + "` darf nicht geöffnet werden";
    if (!with.empty()) text += " (mit `" + std::string(with) + "`)";
    return text + ".";
}

std::string not_available_text(std::string_view name) {
    return "Der Vorgang `" + std::string(name) + "` ist auf dieser Plattform nicht verfügbar.";
}

}  // namespace kavelo::shell
