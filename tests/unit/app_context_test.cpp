/*
 * Pins the values the program is built with and the rules for its page addresses. The context
 * tests build an AppContext from the embedded asset table and compare it with the expected
 * configuration, while the asset test looks up the start page and unpacks it. The origin tests
 * feed addresses to the functions that tell the program's own pages from external links and map a
 * request to an asset path. No state is shared between the tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/app_context.hpp"
#include "shell/page_origin.hpp"

using namespace kavelo;

TEST(AppContext, SemanticVersionParsing) {
    auto version = SemanticVersion::parse("2.1.6");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 2u);
    EXPECT_EQ(version->minor, 1u);
    EXPECT_EQ(version->patch, 6u);
    EXPECT_EQ(version->text(), "2.1.6");
    // Each text breaks one rule: too few or too many parts, a leading zero (01), a letter, a
    // suffix, a leading space or an empty part. The parser must refuse them rather than read the
    // part that fits.
    for (const char* bad : {"", "2", "2.1", "2.1.6.0", "2.01.6", "2.1.x", "2.1.6-beta", " 2.1.6", "2..6"}) {
        EXPECT_FALSE(SemanticVersion::parse(bad)) << bad;
    }
}

TEST(AppContext, BuiltFromTheConfiguration) {
    const AppContext context = build_app_context(embedded_asset_table());
    EXPECT_EQ(context.package.name, "Kavelo");
    EXPECT_EQ(context.package.version.text(), "2.1.6");
    EXPECT_EQ(context.package.package_name, "kavelo");
    EXPECT_EQ(context.identifier, "at.kavelo.kanzlei.app.v11");
    EXPECT_EQ(context.window.label, "main");
    EXPECT_EQ(context.window.title, "Kavelo");
    EXPECT_EQ(context.window.width, 1120);
    EXPECT_EQ(context.window.height, 760);
    EXPECT_EQ(context.window.min_width, 860);
    EXPECT_EQ(context.window.min_height, 620);
    EXPECT_TRUE(context.window.centered);
    EXPECT_TRUE(context.window.resizable);
    // Every further window option at the configured value.
    const WindowConfig& w = context.window;
    // Comparing whole lists makes a failure print both, and the position then tells which option
    // differs. The count on the other side must grow with the list; its parentheses matter, since
    // braces would be read as a list of values.
    EXPECT_EQ((std::vector<bool>{w.maximizable, w.minimizable, w.closable, w.visible, w.focus, w.decorations, w.shadow,
                                 w.drag_drop_enabled}),
              std::vector<bool>(8, true));
    EXPECT_EQ((std::vector<bool>{w.maximized, w.fullscreen, w.transparent, w.always_on_top, w.always_on_bottom,
                                 w.skip_taskbar, w.visible_on_all_workspaces, w.content_protected,
                                 w.zoom_hotkeys_enabled, w.use_https_scheme, w.incognito}),
              std::vector<bool>(11, false));
    EXPECT_EQ(context.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                       "icons/icon.icns", "icons/icon.ico"}));
    // The updater's key: the base64 form of a minisign public-key file.
    EXPECT_EQ(context.updater.public_key.size(), 152u);
    // An extra CA file may be present only while KAVELO_TEST_UPDATER_CA is set; without that
    // variable the field must be empty.
    EXPECT_TRUE(context.updater.extra_ca_file.empty() || std::getenv("KAVELO_TEST_UPDATER_CA") != nullptr);
    // Stops the test here if the list is empty, because the next checks read element 0.
    ASSERT_EQ(context.updater.endpoints.size(), 1u);
    EXPECT_TRUE(context.updater.endpoints[0].rfind("https://", 0) == 0);
    EXPECT_TRUE(context.updater.endpoints[0].ends_with("/updater/latest.json"));
    // The window icon is a PNG image.
    ASSERT_GT(context.default_window_icon_png.size(), 8u);
    // A PNG file begins with the byte 0x89, which is not text, so the comparison starts at the
    // second byte and takes three.
    EXPECT_EQ(context.default_window_icon_png.substr(1, 3), "PNG");
}

TEST(AppContext, EmbeddedPageDecompresses) {
    const AssetTable table = embedded_asset_table();
    const EmbeddedAsset* index = table.find("/index.html");
    ASSERT_NE(index, nullptr);
    // Only the first nine characters count, so a parameter such as a charset may follow the type.
    EXPECT_EQ(index->mime_type.substr(0, 9), "text/html");
    EXPECT_LT(index->compressed_size, index->original_size);
    auto html = decompress_asset(*index);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->size(), index->original_size);
    EXPECT_NE(html->find("<title>Kavelo</title>"), std::string::npos);
    EXPECT_EQ(table.find("/missing.html"), nullptr);
    ASSERT_EQ(table.script_hashes.size(), 1u);
    // The opening single quote belongs to the stored value: a Content-Security-Policy writes its
    // hash sources in quotes.
    EXPECT_EQ(table.script_hashes[0].rfind("'sha256-", 0), 0u);
}

TEST(PageOrigin, OwnOriginAndExternalLinks) {
    using namespace kavelo::shell;
    EXPECT_EQ(page_address("index.html"), "kavelo://localhost/index.html");
    EXPECT_TRUE(is_own_origin("kavelo://localhost/index.html"));
    // Near misses: a host that merely starts with the right name, a foreign host, the right host
    // under another scheme, and the bare origin without the slash after the host.
    for (const char* other : {"kavelo://localhost.evil/", "kavelo://evil/index.html", "http://localhost/",
                              "about:blank", "file:///etc/passwd", "kavelo://localhost"}) {
        EXPECT_FALSE(is_own_origin(other)) << other;
    }
    for (const char* link : {"https://example.org", "HTTP://x", "mailto:kanzlei@example.org", "tel:+431234"}) {
        EXPECT_TRUE(is_external_link(link)) << link;
    }
    for (const char* link : {"file:///etc/passwd", "ftp://x", "javascript:alert(1)", "kavelo://localhost/"}) {
        EXPECT_FALSE(is_external_link(link)) << link;
    }
    EXPECT_EQ(asset_path_for("localhost", "/"), "/index.html");
    EXPECT_EQ(asset_path_for("localhost", "/assets/plain.js"), "/assets/plain.js");
    // The path exists in the first case above, but a foreign host gets an empty path instead of
    // the asset.
    EXPECT_EQ(asset_path_for("elsewhere", "/index.html"), "");
}
