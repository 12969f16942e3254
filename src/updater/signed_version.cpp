/*
 * Ties the offer of the manifest to the version named in the trusted comment. The comment is split
 * into words, exactly one of which may carry the version, and that version must equal the offered
 * one and be newer than the running one. Nothing here checks a signature, so the comment has to
 * come from a successful verify_minisign.
 */
#include "updater/signed_version.hpp"

#include <optional>
#include <string>

#include "updater/manifest.hpp"

namespace kavelo::updater {

namespace {

constexpr std::string_view version_key = "version:";
constexpr std::string_view refused = "; das Update wurde verworfen.";

}  // namespace

// For "version:2.2.0 file:x" the first word spans positions 0 to 13 and yields "2.2.0"; the search
// resumes at 13 and skips the blank.
Result<SemanticVersion> signed_version(std::string_view trusted_comment) {
    std::optional<std::string_view> named;
    std::size_t at = 0;
    while (at < trusted_comment.size()) {
        const std::size_t start = trusted_comment.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = trusted_comment.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = trusted_comment.size();
        const std::string_view word = trusted_comment.substr(start, end - start);
        if (word.starts_with(version_key)) {
            // A second version word is refused even when it repeats the first, so the order of the
            // words can never decide which version counts.
            if (named) return fail("Die Signatur des Updates nennt mehr als eine Version" + std::string(refused));
            named = word.substr(version_key.size());
        }
        at = end;
    }
    if (!named) return fail("Die Signatur des Updates nennt keine Version" + std::string(refused));
    auto version = SemanticVersion::parse(*named);
    if (!version) {
        return fail("Die in der Signatur des Updates genannte Version „" + std::string(*named) + "“ ist unlesbar" +
                    std::string(refused));
    }
    return version;
}

Status check_signed_version(std::string_view trusted_comment, const SemanticVersion& offered,
                            const SemanticVersion& running) {
    auto version = signed_version(trusted_comment);
    if (!version) return std::move(version).take_error();
    // Equal means that neither is newer, so only major, minor and patch count.
    const auto same = [](const SemanticVersion& a, const SemanticVersion& b) { return !is_newer(a, b) && !is_newer(b, a); };
    if (!same(*version, offered)) {
        return fail("Das Update ist für Version " + version->text() + " signiert, angeboten wurde aber Version " +
                    offered.text() + std::string(refused));
    }
    // With 2.1.0 running, a package signed as 2.1.0 but offered as 2.2.0 fails the test above; one
    // both signed and offered as 2.1.0 fails here.
    if (!is_newer(*version, running)) {
        return fail("Das Update ist für Version " + version->text() + " signiert, die nicht neuer ist als die "
                    "installierte Version " + running.text() + std::string(refused));
    }
    return {};
}

}  // namespace kavelo::updater
