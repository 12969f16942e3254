// Verification of minisign signatures (Ed25519, legacy and pre-hashed) with
// the public key of the build.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::updater {

// Checks that signature_text (the base64 form of a .minisig file) was made
// over data by the key of public_key_text (the base64 form of a minisign
// public-key file), and that its trusted comment is the signed one. Answers
// that trusted comment (without "trusted comment: "); the error is a German
// sentence.
Result<std::string> verify_minisign(std::string_view data, std::string_view signature_text, std::string_view public_key_text);

}  // namespace kavelo::updater
