// The version that an update's signature vouches for. The trusted comment of
// the package's minisign signature names it as one word "version:X.Y.Z"
// among words separated by blanks or tabs, e.g.
//
//   minisign -S -m Kavelo_2.2.0_x64-setup.exe -t "version:2.2.0 file:Kavelo_2.2.0_x64-setup.exe"
//
// The manifest is not signed; only this version is.
#pragma once

#include <string_view>

#include "lib/app_context.hpp"
#include "lib/result.hpp"

namespace kavelo::updater {

// The one version that the trusted comment names. The error is a German
// sentence: no version, more than one, or an unreadable one.
Result<SemanticVersion> signed_version(std::string_view trusted_comment);

// Accepts a package whose trusted comment names exactly the offered version
// and that version is strictly newer than the running one.
Status check_signed_version(std::string_view trusted_comment, const SemanticVersion& offered,
                            const SemanticVersion& running);

}  // namespace kavelo::updater
