/*
 * Checks how an update manifest is read, and besides that two parts of the shell: the patterns for
 * file dialogs and the register of event listeners. The manifest tests build JSON text with one
 * helper and pass it to read_manifest together with the installed version and a platform name. The
 * answer has two levels: an error for a manifest that breaks a rule, and otherwise an optional
 * offer that is empty when there is nothing newer. The tests share constants but no changing
 * state, so their order is free.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/event_hub.hpp"
#include "shell/file_filter.hpp"
#include "updater/manifest.hpp"

using namespace kavelo;
using namespace kavelo::updater;

namespace {

const SemanticVersion installed{2, 1, 6};

// The version is set between quotes, while the entry is inserted as raw JSON so that a case can
// leave out fields or give them wrong values. Neither is escaped, so a quote inside the version
// would break the text.
std::string manifest(const std::string& version, const std::string& entry) {
    return R"({"version": ")" + version + R"(", "notes": "Neu", "pub_date": "2026-12-01T09:00:00Z",
               "platforms": {"linux-x86_64": )" + entry + "}}";
}

const std::string good_entry = R"({"url": "https://updates.example/k.tar", "signature": "c2ln", "size": 1234})";

}  // namespace

TEST(UpdateManifest, OnlyAStrictlyNewerVersionIsAnOffer) {
    // The value 2.0.99 shows that a large last number does not outweigh a smaller middle one.
    for (const char* same_or_older : {"2.1.6", "2.1.5", "1.9.9", "0.0.1", "2.0.99"}) {
        auto read = read_manifest(manifest(same_or_older, good_entry), installed, "linux-x86_64");
        ASSERT_TRUE(read) << same_or_older;
        // Nothing newer is a success without an offer, not an error, so both levels have to be
        // checked.
        EXPECT_FALSE(read->has_value()) << same_or_older;
    }
    // Numbers are compared as numbers: 2.1.10 is newer than 2.1.6, although it would sort before
    // it as text.
    for (const char* newer : {"2.1.7", "2.2.0", "3.0.0", "2.1.10"}) {
        auto read = read_manifest(manifest(newer, good_entry), installed, "linux-x86_64");
        ASSERT_TRUE(read) << newer;
        ASSERT_TRUE(read->has_value()) << newer;
        EXPECT_EQ((*read)->version.text(), newer);
        EXPECT_EQ((*read)->url, "https://updates.example/k.tar");
        EXPECT_EQ((*read)->signature, "c2ln");
        EXPECT_EQ((*read)->size, 1234u);
        EXPECT_EQ((*read)->notes, "Neu");
        EXPECT_EQ((*read)->date, "2026-12-01T09:00:00Z");
    }
    EXPECT_TRUE(is_newer({2, 1, 10}, {2, 1, 9}));
    EXPECT_FALSE(is_newer({2, 1, 6}, {2, 1, 6}));
}

TEST(UpdateManifest, MalformedManifestsAreRefusedWithASentence) {
    // One byte above the cap is the smallest size refused as too large. Built from the constant,
    // the case stays right when the cap changes.
    const std::string package_size_over_cap = std::to_string(package_size_cap + 1);
    const std::pair<std::string, std::string> cases[] = {
        {"", "Das Update-Manifest ist ungültig: kein JSON-Objekt."},
        {"[1]", "Das Update-Manifest ist ungültig: kein JSON-Objekt."},
        {R"({"platforms": {}})", "Das Update-Manifest ist ungültig: die Version fehlt."},
        {R"({"version": 3})", "Das Update-Manifest ist ungültig: die Version fehlt."},
        {manifest("v2.2.0", good_entry), "Das Update-Manifest ist ungültig: die Version „v2.2.0“ ist unlesbar."},
        {manifest("2.2", good_entry), "Das Update-Manifest ist ungültig: die Version „2.2“ ist unlesbar."},
        {R"({"version": "2.2.0", "platforms": {"windows-x86_64": {}}})",
         "Das Update-Manifest enthält kein Paket für diese Plattform (linux-x86_64)."},
        {manifest("2.2.0", R"({"url": "https://u.example/k", "size": 3})"),
         "Das Update-Manifest ist ungültig: Adresse oder Signatur des Pakets fehlt."},
        {manifest("2.2.0", R"({"url": "http://u.example/k", "signature": "c2ln", "size": 3})"),
         "Das Update-Paket muss über HTTPS geladen werden."},
        {manifest("2.2.0", R"({"url": "https://u.example/k", "signature": "c2ln"})"),
         "Das Update-Manifest ist ungültig: die Größe des Pakets fehlt."},
        {manifest("2.2.0", R"({"url": "https://u.example/k", "signature": "c2ln", "size": -5})"),
         "Das Update-Manifest ist ungültig: die Größe des Pakets fehlt."},
        {manifest("2.2.0", R"({"url": "https://u.example/k", "signature": "c2ln", "size": )" + package_size_over_cap + "}"),
         "Das Update-Paket ist zu groß."},
    };
    // Where a package rule is tested, the version is 2.2.0 and thus newer than the installed one,
    // and only the field in question is missing or wrong. A negative size is reported like a
    // missing one, and a package for another platform does not help.
    for (const auto& [text, message] : cases) {
        auto read = read_manifest(text, installed, "linux-x86_64");
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(read.error().message, message) << text;
    }
}

TEST(UpdateManifest, HttpsAddressesOnly) {
    // The scheme may be written in any letter case.
    for (const char* address : {"https://updates.example/latest.json", "HTTPS://u.example"}) {
        EXPECT_TRUE(is_https_address(address)) << address;
    }
    for (const char* address : {"http://updates.example/latest.json", "https://", "https:///x", "ftp://u.example",
                                "https://u.example/a b", "file:///etc/passwd"}) {
        EXPECT_FALSE(is_https_address(address)) << address;
    }
}

TEST(FileDialogFilter, ExtensionsMatchInAnyLetterCase) {
    // The dialog's patterns distinguish letter case, so a letter becomes a pair such as [pP], the
    // same for "pdf" and "PDF". A leading dot is not doubled, digits and inner dots stay, and a
    // "*" inside an extension is bracketed to stand for itself. Only a lone "*" keeps its meaning
    // of any file.
    EXPECT_EQ(kavelo::shell::extension_pattern("pdf"), "*.[pP][dD][fF]");
    EXPECT_EQ(kavelo::shell::extension_pattern("PDF"), "*.[pP][dD][fF]");
    EXPECT_EQ(kavelo::shell::extension_pattern(".docx"), "*.[dD][oO][cC][xX]");
    EXPECT_EQ(kavelo::shell::extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
    EXPECT_EQ(kavelo::shell::extension_pattern("p7*"), "*.[pP]7[*]");
    EXPECT_EQ(kavelo::shell::extension_pattern("*"), "*");
}

TEST(EventHub, ListenersByEvent) {
    kavelo::shell::EventHub hub;
    // The hub returns an id for each listener, which is needed to end it later; the number passed
    // in is the caller's handler and is handed back unchanged.
    const auto enter = hub.listen("kavelo://drag-enter", 11);
    const auto drop = hub.listen("kavelo://drag-drop", 12);
    const auto second_drop = hub.listen("kavelo://drag-drop", 13);
    EXPECT_NE(drop, second_drop);
    ASSERT_EQ(hub.listeners_of("kavelo://drag-drop").size(), 2u);
    // Listeners are kept in the order in which they were added, so handler 13 stands second.
    EXPECT_EQ(hub.listeners_of("kavelo://drag-drop")[1].handler, 13u);
    // An id only ends the listener of its own event.
    hub.unlisten("kavelo://drag-drop", enter);
    EXPECT_EQ(hub.listeners_of("kavelo://drag-enter").size(), 1u);
    hub.unlisten("kavelo://drag-drop", drop);
    ASSERT_EQ(hub.listeners_of("kavelo://drag-drop").size(), 1u);
    // The remaining listener moves to the front of the list but keeps its id, so an id must not be
    // taken for a position.
    EXPECT_EQ(hub.listeners_of("kavelo://drag-drop")[0].id, second_drop);
    hub.clear();
    // This event still had its listener after the failed attempt above, so the empty list is the
    // work of clear.
    EXPECT_TRUE(hub.listeners_of("kavelo://drag-enter").empty());
}
