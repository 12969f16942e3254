#include "diagnostics/connectivity.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include "http_stand_in.hpp"
#include "platform/process.hpp"
#include "test_folder.hpp"
#include "lib/ghostscript.hpp"
#include "lib/program_commands.hpp"
#include "scoped_env.hpp"

using namespace kavelo;
using namespace std::chrono_literals;
using kavelo::testing::HttpStandIn;
using kavelo::testing::ScopedEnvVar;
using Route = HttpStandIn::Route;

namespace {

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Goes through the JSON writer, so the tests compare the names the report carries, "ok", "warn"
// and "error", and not the enumerators.
std::string status_of(const DiagnosticCheck& check) { return json::write(check.status).get<std::string>(); }

// A successful probe has an empty message; the rows for it are built from the latency alone.
ProbeResult ok_after(std::uint64_t ms) { return {ms, true, ""}; }

// The fraction may be absent or have 3, 6 or 9 digits. The offset must be numeric, so a time
// ending in Z does not match.
const char* const rfc3339 = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{3}|\\.[0-9]{6}|\\.[0-9]{9})?[+-][0-9]{2}:[0-9]{2}";

class MinimalApp final : public AppHandle {
public:
    explicit MinimalApp(const AppContext& context) : context_(context) {}
    const AppContext& context() const override { return context_; }
    Result<std::filesystem::path> app_data_dir() const override { return std::filesystem::path("/nonexistent"); }
    std::optional<std::filesystem::path> resource_dir() const override { return std::nullopt; }
    void request_restart() override {}

private:
    // A reference, not a copy: the context passed to the constructor must outlive this object.
    const AppContext& context_;
};

// Requests to the stand-ins never go through a proxy.
class Diagnostics : public ::testing::Test {
protected:
    // As members of the fixture, both variables are in place before a test body creates its first
    // client. Two spellings are set because HTTP clients differ in which one they read.
    ScopedEnvVar no_proxy{"no_proxy", "*"};
    ScopedEnvVar no_proxy_upper{"NO_PROXY", "*"};
};

}  // namespace

TEST(ShortenErrorText, TrimsAndCutsAtACharacterBoundary) {
    EXPECT_EQ(shorten_error_text("  \n Zeitüberschreitung \r\n"), "Zeitüberschreitung");
    // The limit is 120 bytes inclusive, so this text comes back untouched.
    EXPECT_EQ(shorten_error_text(repeat("a", 120)), repeat("a", 120));
    // One byte too many: 117 bytes are kept and the ellipsis takes 3 in UTF-8, which makes 120
    // again, as the next check confirms.
    EXPECT_EQ(shorten_error_text(repeat("a", 121)), repeat("a", 117) + "…");
    EXPECT_EQ(shorten_error_text(repeat("a", 121)).size(), 120u);
    // The 118th byte lies inside "€" (bytes 116 to 118): cut before it.
    const std::string cut = shorten_error_text(repeat("a", 115) + "€" + repeat("b", 10));
    // The text has 115 + 3 + 10 = 128 bytes. A cut after 117 would split the euro sign, so it
    // moves back to 115 and the result is 118 bytes, shorter than the limit.
    EXPECT_EQ(cut, repeat("a", 115) + "…");
    // Trimming comes before measuring: 122 bytes with the spaces, 120 without them, hence no cut.
    EXPECT_EQ(shorten_error_text(" " + repeat("a", 120) + " "), repeat("a", 120));
    EXPECT_EQ(shorten_error_text(""), "");
}

TEST(DiagnosticRows, Thresholds) {
    // One latency with the status each of the two rows must give it, since their limits differ.
    struct Case {
        std::uint64_t ms;
        const char* internet;
        const char* updates;
    };
    // The values sit on both sides of each limit, and a limit belongs to the worse status. The
    // internet row warns from 1500 ms and fails from 5000; the updates row warns from 300 and
    // fails from 1500. So 1499 is ok for one and a warning for the other.
    const Case cases[] = {{0, "ok", "ok"},       {40, "ok", "ok"},         {299, "ok", "ok"},
                          {300, "ok", "warn"},   {1499, "ok", "warn"},     {1500, "warn", "error"},
                          {4999, "warn", "error"}, {5000, "error", "error"}, {8000, "error", "error"}};
    for (const Case& c : cases) {
        EXPECT_EQ(status_of(internet_check(ok_after(c.ms))), c.internet) << c.ms;
        EXPECT_EQ(status_of(updates_check(ok_after(c.ms))), c.updates) << c.ms;
    }
    const DiagnosticCheck internet = internet_check(ok_after(40));
    // Comparing the compact text also fixes the order of the keys and their spelling, which a
    // field-by-field check would miss.
    EXPECT_EQ(json::to_compact_text(json::write(internet)),
              R"({"id":"internet","label":"Internet","status":"ok","message":"Verbunden · 40 ms","latencyMs":40})");
    EXPECT_EQ(json::to_compact_text(json::write(updates_check(ok_after(1234)))),
              R"({"id":"updates","label":"Software-Updates","status":"warn","message":"Update-Endpoint erreichbar · 1234 ms","latencyMs":1234})");
}

TEST(DiagnosticRows, FailuresAndGhostscript) {
    // A failed probe still reports its 12 ms, and its message is trimmed before it is joined to
    // the German prefix.
    const ProbeResult failed{12, false, "  Couldn't connect to server\n"};
    EXPECT_EQ(json::to_compact_text(json::write(internet_check(failed))),
              R"({"id":"internet","label":"Internet","status":"error","message":"Nicht erreichbar · Couldn't connect to server","latencyMs":12})");
    const ProbeResult long_failure{3, false, repeat("x", 200)};
    // Shortening applies to the probe's message alone: the prefix comes on top of the 120 bytes.
    EXPECT_EQ(updates_check(long_failure).message, "Nicht erreichbar · " + repeat("x", 117) + "…");
    // A failed probe is "error" whatever its latency.
    EXPECT_EQ(status_of(updates_check({0, false, "HTTP 404"})), "error");

    // This row measures nothing, so latencyMs is written as null rather than left out. The flag
    // decides the status, and the text is passed through unchanged.
    EXPECT_EQ(json::to_compact_text(json::write(pdfa_check(false, ghostscript_missing_status))),
              R"({"id":"pdfA","label":"PDF/A-Konverter","status":"error","message":"Ghostscript nicht gefunden - PDF/A-1b-Konvertierung ist erst nach der Installation verfügbar.","latencyMs":null})");
    EXPECT_EQ(status_of(pdfa_check(true, "Ghostscript gefunden: v10.00.0 (gs)")), "ok");
    EXPECT_EQ(json::to_compact_text(json::write(client_check("kaputt"))),
              R"({"id":"client","label":"Diagnose","status":"error","message":"Netzwerk-Client nicht verfügbar: kaputt","latencyMs":null})");
}

TEST_F(Diagnostics, FastAnswersAreOk) {
    // The start page waits 40 ms before it answers, which gives the measured latency a known lower
    // bound.
    HttpStandIn server({{"/", Route{200, 40ms}}, {"/updater/latest.json", Route{200}}});
    const DiagnosticsReport report = run_connectivity_diagnostics(true, "Ghostscript gefunden: v10 (gs)", server.base(), 2s);
    // The rows are read by position from here on: internet, then pdfA, then updates. An assert
    // guards the indexing.
    ASSERT_EQ(report.checks.size(), 3u);
    EXPECT_THAT(report.checkedAt, ::testing::MatchesRegex(rfc3339));
    const DiagnosticCheck& internet = report.checks[0];
    EXPECT_EQ(internet.id, "internet");
    EXPECT_EQ(status_of(internet), "ok");
    ASSERT_TRUE(internet.latencyMs);
    EXPECT_GE(*internet.latencyMs, 40u);
    EXPECT_LT(*internet.latencyMs, 1000u);
    // The expected text is built from the latency in the report, because the exact number is not
    // known beforehand.
    EXPECT_EQ(internet.message, "Verbunden · " + std::to_string(*internet.latencyMs) + " ms");
    EXPECT_EQ(report.checks[1].id, "pdfA");
    EXPECT_EQ(report.checks[1].message, "Ghostscript gefunden: v10 (gs)");
    EXPECT_EQ(report.checks[2].id, "updates");
    EXPECT_EQ(status_of(report.checks[2]), "ok");
    EXPECT_EQ(report.checks[2].message, "Update-Endpoint erreichbar · " + std::to_string(*report.checks[2].latencyMs) + " ms");
    // One request for each of the two probed addresses; the pdfA row takes its text from the
    // caller and asks the server nothing.
    EXPECT_EQ(server.requests(), 2);
}

TEST_F(Diagnostics, NotFoundIsAnError) {
    // Both addresses answer at once, but with a status that is not a success. That alone makes the
    // row an error, and the latency is still present because an answer did arrive.
    HttpStandIn server({{"/", Route{404}}, {"/updater/latest.json", Route{503}}});
    const auto report = run_connectivity_diagnostics(false, ghostscript_missing_status, server.base(), 2s);
    ASSERT_EQ(report.checks.size(), 3u);
    EXPECT_EQ(status_of(report.checks[0]), "error");
    EXPECT_EQ(report.checks[0].message, "Nicht erreichbar · HTTP 404");
    EXPECT_TRUE(report.checks[0].latencyMs);
    EXPECT_EQ(status_of(report.checks[1]), "error");
    EXPECT_EQ(report.checks[2].message, "Nicht erreichbar · HTTP 503");
}

TEST_F(Diagnostics, HeadersAreAwaitedNotTheBody) {
    // The body follows only after the time-out: the probe must not wait for it.
    HttpStandIn server({{"/", Route{200, 0ms, 3s, repeat("x", 1000)}},
                        {"/updater/latest.json", Route{200, 0ms, 3s, "{}"}}});
    // The client gives up after 1 s while the body takes 3 s, so a probe that read the body would
    // fail on the time-out.
    HttpClient client = HttpClient::create(1s).value();
    const auto started = std::chrono::steady_clock::now();
    const ProbeResult probe = probe_endpoint(client, server.base() + "/");
    EXPECT_TRUE(probe.ok) << probe.message;
    EXPECT_LT(probe.latency_ms, 500u);
    // Measured from outside the probe as well: staying under 900 ms shows that the call returned
    // before the client's 1 s limit could end it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 900ms);
}

TEST_F(Diagnostics, DelayPastTheTimeOutAndClosedPort) {
    // The answer is due after 800 ms but the limit passed below is 300 ms, so both probes must end
    // by time-out.
    HttpStandIn slow({{"/", Route{200, 800ms}}, {"/updater/latest.json", Route{200, 800ms}}});
    const auto report = run_connectivity_diagnostics(true, "x", slow.base(), 300ms);
    ASSERT_EQ(report.checks.size(), 3u);
    // Only the first and last rows come from a probe. The middle one does not depend on the
    // network and is expected to stay ok further down.
    for (const auto* check : {&report.checks[0], &report.checks[2]}) {
        EXPECT_EQ(status_of(*check), "error");
        EXPECT_THAT(check->message, ::testing::StartsWith("Nicht erreichbar · "));
        EXPECT_THAT(check->message, ::testing::HasSubstr("timed out"));
        ASSERT_TRUE(check->latencyMs);
        // The floor lies a little under the 300 ms limit, which leaves room for timer rounding;
        // the ceiling shows that the limit did take effect.
        EXPECT_GE(*check->latencyMs, 250u);
        EXPECT_LT(*check->latencyMs, 1500u);
    }
    EXPECT_EQ(status_of(report.checks[1]), "ok");

    const auto closed = run_connectivity_diagnostics(true, "x", HttpStandIn::closed_port_base(), 300ms);
    ASSERT_EQ(closed.checks.size(), 3u);
    EXPECT_EQ(status_of(closed.checks[0]), "error");
    EXPECT_THAT(closed.checks[0].message, ::testing::StartsWith("Nicht erreichbar · "));
    // The first letter is left out so that both "Connect" and "connect" match, wherever the word
    // stands in the message.
    EXPECT_THAT(closed.checks[0].message, ::testing::HasSubstr("onnect"));
    EXPECT_TRUE(closed.checks[0].latencyMs);
    EXPECT_EQ(status_of(closed.checks[2]), "error");
}

TEST_F(Diagnostics, TlsCertificatesAreVerified) {
    // openssl s_server with a self-signed certificate on 127.0.0.1.
    kavelo::testing::TestFolder folder;
    const std::string cert = (folder / "cert.pem").string();
    const std::string key = (folder / "key.pem").string();
    // The certificate signs itself, so no authority vouches for it. The key is written without a
    // passphrase (-nodes), so the server can start without asking for one.
    auto made = platform::run_process({"openssl",
                                       {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                                        "-days", "1", "-keyout", key, "-out", cert},
                                       {}});
    ASSERT_TRUE(made && made->succeeded());
    std::string https = HttpStandIn::closed_port_base();
    const std::string port = https.substr(https.rfind(':') + 1);
    https.replace(0, 4, "https");
    // The child becomes openssl through exec; its _exit(127) is reached only when that fails, and
    // it keeps the child from running on into the test.
    const pid_t server = ::fork();
    if (server == 0) {
        ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", port.c_str(), "-cert", cert.c_str(),
                 "-key", key.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    HttpClient client = HttpClient::create(2s).value();
    ProbeResult probe;
    // Until openssl listens (slow to start on a busy machine), the probe
    // reports a refused connection.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Probes at least once and stops at the first result that is not a connection failure. If the
    // server never listens, the loop ends at the deadline and the last refused connection fails
    // the check on the message.
    do {
        probe = probe_endpoint(client, https + "/");
        if (probe.message.find("onnect") == std::string::npos) break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    // The server was reachable by now, so the refusal has to come from the certificate check,
    // which the message confirms.
    EXPECT_FALSE(probe.ok);
    EXPECT_THAT(probe.message, ::testing::HasSubstr("self-signed certificate"));
}

#ifdef KAVELO_TEST_HOOKS
// Takes the whole path of a command: looked up by name, run with empty arguments, and answered
// through the callback as JSON.
TEST_F(Diagnostics, CommandThroughTheDispatcher) {
    HttpStandIn server({{"/", Route{200}}, {"/updater/latest.json", Route{404}}});
    ScopedEnvVar base("KAVELO_TEST_UPDATE_BASE_URL", server.base());
    ScopedEnvVar gs("KAVELO_GHOSTSCRIPT", std::nullopt);
    const AppContext context = build_app_context(AssetTable{});
    // The app keeps a reference to the context, so the context is declared first and destroyed
    // last.
    MinimalApp app(context);
    std::optional<Answer> answer;
    ASSERT_TRUE(invoke_handler("get_connectivity_diagnostics", json::Value::object(), app,
                               [&](Answer reply) { answer = std::move(reply); }));
    // The answer is examined right after the call, so the handler must have replied before
    // invoke_handler returned.
    ASSERT_TRUE(answer && answer->is_success());
    const json::Value& report = answer->payload;
    // The first key is checked by position: the JSON object has to keep the order in which its
    // fields were written.
    EXPECT_EQ(report.begin().key(), "checkedAt");
    EXPECT_THAT(report["checkedAt"].get<std::string>(), ::testing::MatchesRegex(rfc3339));
    ASSERT_EQ(report["checks"].size(), 3u);
    EXPECT_EQ(report["checks"][0]["status"], "ok");
    // The message is whatever ghostscript_status() reports on this machine, but the status is
    // fixed to ok, so the test passes only where Ghostscript is found.
    EXPECT_EQ(json::to_compact_text(report["checks"][1]),
              R"({"id":"pdfA","label":"PDF/A-Konverter","status":"ok","message":")" + ghostscript_status() +
                  R"(","latencyMs":null})");
    EXPECT_EQ(report["checks"][2]["message"], "Nicht erreichbar · HTTP 404");
    EXPECT_EQ(server.requests(), 2);
}

TEST_F(Diagnostics, ClientThatCannotBeCreated) {
    // Makes the creation of the client fail. The command still succeeds, and its report holds the
    // single client row in place of the usual three.
    ScopedEnvVar fault("KAVELO_TEST_FAULT", "http-client");
    ScopedEnvVar base("KAVELO_TEST_UPDATE_BASE_URL", HttpStandIn::closed_port_base());
    const auto report = get_connectivity_diagnostics();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->checks.size(), 1u);
    EXPECT_EQ(json::to_compact_text(json::write(report->checks[0])),
              R"({"id":"client","label":"Diagnose","status":"error","message":"Netzwerk-Client nicht verfügbar: test fault: the HTTP client cannot be created","latencyMs":null})");
    EXPECT_THAT(report->checkedAt, ::testing::MatchesRegex(rfc3339));
}
#endif
