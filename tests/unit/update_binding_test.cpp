// An update is bound to the version its signature names, and the page's
// check time-out stays within its range.
#include <gtest/gtest.h>

#include <string>

#include "updater/check_timeout.hpp"
#include "updater/signed_version.hpp"

using namespace kavelo;
using namespace kavelo::updater;

namespace {

const SemanticVersion running{2, 1, 6};
// The offer is higher in its middle number, so it counts as newer although its last number is
// smaller than the running one's.
const SemanticVersion offered{2, 2, 0};

}  // namespace

// The comment is split at blanks and tabs, and the version is the rest of the word that starts
// with "version:". Its place among the words does not matter, nor do blanks around it.
TEST(SignedVersion, TheTrustedCommentNamesTheVersionAsOneWord) {
    const struct {
        const char* comment;
        const char* version;
    } cases[] = {
        {"version:2.2.0", "2.2.0"},
        {"version:2.2.0 file:Kavelo_2.2.0_x64-setup.exe", "2.2.0"},
        {"timestamp:1765000000\tfile:Kavelo.exe\tversion:10.0.3\thashed", "10.0.3"},
        {"  version:2.1.7  ", "2.1.7"},
    };
    for (const auto& c : cases) {
        const auto version = signed_version(c.comment);
        ASSERT_TRUE(version) << c.comment << ": " << version.error().message;
        EXPECT_EQ(version->text(), c.version) << c.comment;
    }
}

TEST(SignedVersion, RefusalsSayWhatTheSignatureLacks) {
    const std::string none = "Die Signatur des Updates nennt keine Version; das Update wurde verworfen.";
    const std::string two = "Die Signatur des Updates nennt mehr als eine Version; das Update wurde verworfen.";
    // The message quotes the text behind "version:" as it was found, even when that is empty.
    const auto unreadable = [](const std::string& text) {
        return "Die in der Signatur des Updates genannte Version „" + text + "“ ist unlesbar; das Update wurde verworfen.";
    };
    const struct {
        const char* comment;
        std::string message;
    } cases[] = {
        {"", none},
        {"timestamp:1765000000\tfile:Kavelo.exe\thashed", none},
        {"Kavelo 2.2.0", none},
        {"Version:2.2.0", none},
        {"myversion:2.2.0", none},
        {"version:2.2.0 version:2.2.0", two},
        {"version:2.2.0\tversion:9.9.9", two},
        {"version:", unreadable("")},
        {"version:2.2", unreadable("2.2")},
        {"version:2.2.0-beta", unreadable("2.2.0-beta")},
        {"version:v2.2.0", unreadable("v2.2.0")},
        {"version:2.2.0,file:x", unreadable("2.2.0,file:x")},
    };
    // The prefix must match exactly and start the word, so "Version:" and "myversion:" count as no
    // version at all. A second version word is refused even if it repeats the first. A comma does
    // not end a word, which is why "2.2.0,file:x" is read as one unreadable version.
    for (const auto& c : cases) {
        const auto version = signed_version(c.comment);
        ASSERT_FALSE(version) << c.comment;
        EXPECT_EQ(version.error().message, c.message) << c.comment;
    }
}

// Two conditions must hold: the signed version equals the offered one, and it is newer than the
// running one.
TEST(SignedVersion, OnlyTheOfferedVersionNewerThanTheRunningOneIsAccepted) {
    EXPECT_TRUE(check_signed_version("version:2.2.0", offered, running));
    EXPECT_TRUE(check_signed_version("version:2.1.7", SemanticVersion{2, 1, 7}, running));

    const struct {
        const char* comment;
        SemanticVersion offer;
        std::string message;
    } cases[] = {
        // An older, correctly signed installer offered under a higher number.
        {"version:2.1.5", offered,
         "Das Update ist für Version 2.1.5 signiert, angeboten wurde aber Version 2.2.0; das Update wurde verworfen."},
        {"version:2.2.1", offered,
         "Das Update ist für Version 2.2.1 signiert, angeboten wurde aber Version 2.2.0; das Update wurde verworfen."},
        {"version:2.1.6", running,
         "Das Update ist für Version 2.1.6 signiert, die nicht neuer ist als die installierte Version 2.1.6; das "
         "Update wurde verworfen."},
        {"version:2.0.9", SemanticVersion{2, 0, 9},
         "Das Update ist für Version 2.0.9 signiert, die nicht neuer ist als die installierte Version 2.1.6; das "
         "Update wurde verworfen."},
        {"file:Kavelo.exe", offered, "Die Signatur des Updates nennt keine Version; das Update wurde verworfen."},
    };
    // The order of the checks shows in the messages. Version 2.1.5 is also older than the running
    // 2.1.6, yet the mismatch with the offer is what gets reported; only when both agree, as with
    // 2.0.9, does the comparison with the running version decide. A comment without a version
    // keeps the message of signed_version.
    for (const auto& c : cases) {
        const Status verdict = check_signed_version(c.comment, c.offer, running);
        ASSERT_FALSE(verdict) << c.comment;
        EXPECT_EQ(verdict.error().message, c.message) << c.comment;
    }
}

TEST(CheckTimeout, NoValueSwitchesTheLimitOff) {
    using std::chrono::milliseconds;
    // A missing value gives 15 seconds; a given one is held between 1 and 120 seconds, both ends
    // included. The values of ±1e300 do not fit into a count of milliseconds, so the limits have
    // to be applied before the number is converted.
    const struct {
        std::optional<double> requested;
        milliseconds expected;
    } cases[] = {
        {std::nullopt, milliseconds(15000)},
        {15000.0, milliseconds(15000)},
        {2500.0, milliseconds(2500)},
        {0.0, milliseconds(1000)},
        {-1.0, milliseconds(1000)},
        {-1e300, milliseconds(1000)},
        {999.0, milliseconds(1000)},
        {1000.0, milliseconds(1000)},
        {120000.0, milliseconds(120000)},
        {120001.0, milliseconds(120000)},
        {1e300, milliseconds(120000)},
    };
    for (const auto& c : cases) {
        // The −42 only marks the case without a value in a failure message.
        EXPECT_EQ(check_timeout(c.requested), c.expected) << (c.requested ? *c.requested : -42.0);
    }
}
