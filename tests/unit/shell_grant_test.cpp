/*
 * Pins what a page may ask of the desktop shell. check_request sorts a request by its name, window
 * and page origin into a shell operation, a program command or a refusal, and opener_refusal
 * judges addresses that are to be opened. Both work from the same permission tables, which the
 * last test follows into the AppContext, together with the content security policy. Counts and
 * texts are exact, so a widened grant fails here until the expectation is changed as well.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lib/app_context.hpp"
#include "shell/request_check.hpp"

using namespace kavelo;
using namespace kavelo::shell;

namespace {

// The local static is resolved on first use and then shared, so the tables are built once per
// process and the tests only read them.
const PermissionTables& tables() {
    static const PermissionTables resolved = resolved_permission_tables();
    return resolved;
}

// The defaults stand for a local page in the main window, so a test names just what departs from
// that.
Route route_of(std::string_view name, std::string_view window = "main", PageOrigin origin = PageOrigin::Local) {
    return check_request(tables(), name, window, origin).route;
}

}  // namespace

TEST(ShellGrant, ResolvesToTheHundredAndOneOperationsOfFourAreas) {
    // This has to be an ASSERT, because the next line takes element 0.
    ASSERT_EQ(tables().grants.size(), 1u);
    const WindowGrant& grant = tables().grants[0];
    EXPECT_EQ(grant.window, "main");
    EXPECT_EQ(grant.origin, GrantOrigin::Local);
    EXPECT_EQ(grant.operations.size(), 101u);
    std::map<std::string, int> per_area;
    for (const auto& name : grant.operations) {
        ASSERT_TRUE(name.starts_with("plugin:")) << name;
        // "plugin:" has 7 characters. In "plugin:menu|new" the bar is at 11, so 11 - 7 = 4
        // characters are cut out, which gives "menu".
        per_area[name.substr(7, name.find('|') - 7)]++;
    }
    // The twelve numbers add up to the 101 above, so an operation that moves between areas is
    // noticed although the total stays the same.
    const std::map<std::string, int> expected = {
        {"app", 8},  {"event", 4}, {"image", 5},   {"menu", 22},  {"path", 8},     {"resources", 1},
        {"tray", 12}, {"webview", 4}, {"window", 28}, {"dialog", 3}, {"opener", 2}, {"updater", 4},
    };
    EXPECT_EQ(per_area, expected);
}

TEST(ShellGrant, OperationsOfThePageAndTheEdgeCases) {
    for (const char* allowed :
         {"plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message", "plugin:event|listen",
          "plugin:event|unlisten", "plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
          "plugin:updater|download_and_install", "plugin:resources|close", "plugin:window|is_focused",
          "plugin:window|internal_toggle_maximize", "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
          "plugin:webview|internal_toggle_devtools", "plugin:app|version"}) {
        EXPECT_EQ(route_of(allowed), Route::ShellOperation) << allowed;
    }
    // Some of these differ from a granted name by just a trailing blank or a capital letter, and
    // others lack the operation, so a match by prefix or without regard to case would let them
    // through.
    for (const char* refused :
         {"plugin:window|set_title", "plugin:window|maximize", "plugin:window|close", "plugin:window|set_focus",
          "plugin:opener|open_path", "plugin:webview|set_webview_zoom", "plugin:webview|create_webview_window",
          "plugin:app|default_window_icon", "plugin:app|set_app_theme", "plugin:fs|read_file", "plugin:shell|execute",
          "plugin:dialog|open ", "plugin:Dialog|open", "plugin:", "plugin:dialog"}) {
        const RequestVerdict verdict = check_request(tables(), refused, "main", PageOrigin::Local);
        EXPECT_EQ(verdict.route, Route::Refused) << refused;
        // The refusal names the operation as the page asked for it.
        EXPECT_NE(verdict.refusal.find("`" + std::string(refused) + "`"), std::string::npos) << verdict.refusal;
    }
    EXPECT_EQ(check_request(tables(), "plugin:window|set_title", "main", PageOrigin::Local).refusal,
              "Der Vorgang `plugin:window|set_title` ist für diese Seite nicht freigegeben.");
}

TEST(ShellGrant, ProgramCommandsBelongToTheOwnPagesOnly) {
    // The route says that the page may ask, not that the command exists: no_such_command is routed
    // like the real ones.
    for (const char* command : {"get_app_info", "merge_pdfs", "restart_app", "no_such_command"}) {
        EXPECT_EQ(route_of(command), Route::ProgramCommand) << command;
        const RequestVerdict remote = check_request(tables(), command, "main", PageOrigin::Remote);
        EXPECT_EQ(remote.route, Route::Refused) << command;
        EXPECT_NE(remote.refusal.find(command), std::string::npos);
    }
}

TEST(ShellGrant, RemoteOriginsAndOtherWindowsAreRefusedEverything) {
    // Each granted name is tried again with one condition changed. "Main" shows that the window
    // label is matched with regard to case.
    for (const auto& name : tables().grants[0].operations) {
        EXPECT_EQ(route_of(name, "main", PageOrigin::Remote), Route::Refused) << name;
        EXPECT_EQ(route_of(name, "settings", PageOrigin::Local), Route::Refused) << name;
        EXPECT_EQ(route_of(name, "Main", PageOrigin::Local), Route::Refused) << name;
    }
}

TEST(ShellGrant, OpenerScope) {
    // The scheme is matched without regard to case, so HTTPS passes, and the blanks in the tel
    // address do no harm.
    for (const char* address : {"https://www.notar.at/", "http://example.org/a?b", "HTTPS://EXAMPLE.ORG",
                                "mailto:kanzlei@example.org", "tel:+43 1 234567"}) {
        // An empty text means the address may be opened; otherwise the text is the refusal to
        // show.
        EXPECT_EQ(opener_refusal(tables(), address, ""), "") << address;
    }
    EXPECT_EQ(opener_refusal(tables(), "file:///etc/passwd", ""),
              "Die Adresse `file:///etc/passwd` darf nicht geöffnet werden.");
    // The third argument names the program to open the address with, and the refusal mentions it
    // when it is given.
    EXPECT_EQ(opener_refusal(tables(), "ftp://example.org/x", "firefox"),
              "Die Adresse `ftp://example.org/x` darf nicht geöffnet werden (mit `firefox`).");
    // Besides schemes that are not listed, these have no colon at all, nothing before the colon,
    // or a listed name with a digit in front, so searching for "https" inside the address would
    // not do.
    for (const char* address : {"javascript:alert(1)", "kavelo://localhost/index.html", "/etc/passwd", "",
                                "https", "://x", "smb://server/share", "1https://x"}) {
        const std::string refusal = opener_refusal(tables(), address, "");
        EXPECT_NE(refusal, "") << address;
        EXPECT_NE(refusal.find("`" + std::string(address) + "`"), std::string::npos) << refusal;
    }
}

TEST(ShellGrant, TheContextCarriesTheTablesAndThePolicy) {
    const AppContext context = build_app_context(embedded_asset_table());
    EXPECT_EQ(context.permissions.grants.size(), 1u);
    // The context must carry the same operations as the tables used above, or the other tests
    // would say nothing about the running program.
    EXPECT_EQ(context.permissions.grants[0].operations, tables().grants[0].operations);
    EXPECT_EQ(context.permissions.opener_schemes, (std::vector<std::string>{"http", "https", "mailto", "tel"}));
    EXPECT_EQ(context.security.address_suggestion_base, "https://photon.komoot.io");
    const std::string policy = content_security_policy(context);
    // A hash in script-src admits exactly the inline script it was computed from, so the policy
    // must name the hash the assets carry.
    ASSERT_EQ(context.assets.script_hashes.size(), 1u);
    EXPECT_NE(policy.find("script-src 'self' " + context.assets.script_hashes[0] + ";"), std::string::npos) << policy;
    // The closing semicolon belongs to each text, so a directive that gains another source no
    // longer matches.
    for (const char* part : {"default-src 'self';", "style-src 'self';", "connect-src 'self' https://photon.komoot.io;",
                             "object-src 'none';", "base-uri 'none';"}) {
        EXPECT_NE(policy.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
    EXPECT_EQ(policy.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
}
