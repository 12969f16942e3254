/*
 * Verifies a package with libsodium in two steps under one key: first the signature over the
 * package or its hash, then the global signature over that signature and the trusted comment. Key
 * and signature arrive as base64 of whole text files, whose payload lines are base64 again, so
 * both are decoded twice. The trusted comment is returned only when both checks hold, which lets
 * the caller rely on the words in it.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kavelo::updater {

namespace {

constexpr std::size_t key_id_bytes = 8;

// Base64 never decodes to more bytes than it has characters, so a buffer of the text's size
// suffices and is cut to the real length afterwards. Blanks and line ends are skipped; with no end
// pointer passed, other trailing characters make the decoding fail.
std::optional<std::string> decode_base64(std::string_view text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \r\n",
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// The lines are views into text, so the string behind it must outlive them. A final line end adds
// no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

struct PublicKey {
    std::array<unsigned char, key_id_bytes> id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

Result<PublicKey> read_public_key(std::string_view text) {
    const auto file = decode_base64(text);
    const Error broken = fail("Der öffentliche Schlüssel für Updates ist ungültig.");
    if (!file) return broken;
    // The key file: an untrusted comment line, then the key in base64.
    const auto lines = lines_of(*file);
    std::optional<std::string> raw;
    // The first line that is neither empty nor a comment has to be the key; later lines are not
    // tried, even when this one does not decode.
    for (auto line : lines) {
        if (line.empty() || line.starts_with("untrusted comment:")) continue;
        raw = decode_base64(line);
        break;
    }
    // The size is 2 + 8 + 32 = 42 bytes: algorithm mark, key id, key. The copies below depend on
    // it to stay within their arrays.
    if (!raw || raw->size() != 2 + key_id_bytes + crypto_sign_PUBLICKEYBYTES || raw->substr(0, 2) != "Ed") return broken;
    PublicKey key;
    std::copy(raw->begin() + 2, raw->begin() + 2 + key_id_bytes, key.id.begin());
    std::copy(raw->begin() + 2 + key_id_bytes, raw->end(), key.key.begin());
    return key;
}

// libsodium reads a fixed 64 bytes of signature without knowing the view's length, so the caller
// must check that size first.
bool ed25519_valid(std::string_view signature, std::string_view message, const PublicKey& key) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       key.key.data()) == 0;
}

}  // namespace

Result<std::string> verify_minisign(std::string_view data, std::string_view signature_text, std::string_view public_key_text) {
    // Must come before the other libsodium calls. A repeated call is harmless: it returns 1, and
    // only a negative value is a failure.
    if (sodium_init() < 0) return fail("Die Signaturprüfung ist nicht verfügbar.");
    auto key = read_public_key(public_key_text);
    if (!key) return std::move(key).take_error();

    const Error malformed = fail("Die Signatur des Updates ist unlesbar.");
    const auto file = decode_base64(signature_text);
    if (!file) return malformed;
    const auto lines = lines_of(*file);
    constexpr std::string_view trusted_prefix = "trusted comment: ";
    // The order is fixed: comment, signature, trusted comment, global signature. Lines after the
    // fourth are ignored.
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix)) {
        return malformed;
    }
    const auto signature = decode_base64(lines[1]);
    const auto global = decode_base64(lines[3]);
    // The signature line holds 2 + 8 + 64 = 74 bytes, the global one 64 without mark or key id.
    // The slices and both verifications below rely on these sizes.
    if (!signature || signature->size() != 2 + key_id_bytes + crypto_sign_BYTES || !global ||
        global->size() != crypto_sign_BYTES) {
        return malformed;
    }
    const std::string algorithm = signature->substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") return malformed;
    // Comparing the key ids first gives a package signed with another key its own message instead
    // of the one for altered data.
    if (signature->compare(2, key_id_bytes, reinterpret_cast<const char*>(key->id.data()), key_id_bytes) != 0) {
        return fail("Das Update wurde nicht mit dem Schlüssel dieses Programms signiert.");
    }
    const std::string_view ed_signature = std::string_view(*signature).substr(2 + key_id_bytes);

    // Pre-hashed signatures sign the BLAKE2b-512 hash of the file.
    std::string prehash;
    // The view may end up pointing into prehash, which is therefore declared outside the branch
    // and lives until the verification.
    std::string_view message = data;
    if (algorithm == "ED") {
        prehash.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(reinterpret_cast<unsigned char*>(prehash.data()), prehash.size(),
                           reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
        message = prehash;
    }
    if (!ed25519_valid(ed_signature, message, *key)) {
        return fail("Die Signatur des Updates ist ungültig: Das Paket wurde verändert oder falsch signiert.");
    }
    // The global signature covers the signature and the trusted comment.
    std::string trusted_comment(lines[2].substr(trusted_prefix.size()));
    // The signed bytes are the 64 of the signature, without mark and key id, directly followed by
    // the comment without its prefix.
    if (!ed25519_valid(*global, std::string(ed_signature) + trusted_comment, *key)) {
        return fail("Die Signatur des Updates ist ungültig: Der signierte Kommentar wurde verändert.");
    }
    return trusted_comment;
}

}  // namespace kavelo::updater
