/*
 * Measures how quickly the update server answers and turns the figures into a report of named
 * checks. run_connectivity_diagnostics creates one curl handle, probes the base address and then
 * the update manifest with it, and adds the Ghostscript finding its caller passes in. A probe
 * stops once the headers of a final response are in; curl reports that stop as an error, so
 * on_header leaves its findings in a ProbeState that probe_endpoint reads first. If no client can
 * be created, the report holds a single check saying so. The codec at the end translates the check
 * status to and from its JSON words.
 */
#include "diagnostics/connectivity.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "app_config.hpp"
#include "lib/ghostscript.hpp"
#include "lib/local_time.hpp"
#include "lib/utf8.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

using Clock = std::chrono::steady_clock;

const char* const separator = " \u00B7 ";

// Runs curl's global set-up once per process, even with several threads calling. The code is kept,
// so a failure is returned to later callers too and not tried again.
CURLcode global_init() {
    static CURLcode code = CURLE_FAILED_INIT;
    static std::once_flag once;
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return code;
}

// Returns 0 for a reversed pair, since the negative difference would become a huge unsigned
// number. Fractions are cut off: 1.9 ms gives 1.
std::uint64_t elapsed_ms(Clock::time_point start, Clock::time_point end) {
    if (end < start) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

// Lives on probe_endpoint's stack for one transfer. The handle is in it so that the header
// callback can ask curl for the status.
struct ProbeState {
    CURL* handle = nullptr;
    bool headers_arrived = false;
    long status = 0;
    Clock::time_point headers_at;
};

// The blank line after a final response's headers ends the transfer: the
// body is never downloaded.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<ProbeState*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(state->handle, CURLINFO_RESPONSE_CODE, &status);
        // Interim responses such as 100 or 103 end with a blank line as well; they are passed over
        // until the final status arrives.
        if (status >= 200) {
            state->headers_arrived = true;
            state->status = status;
            state->headers_at = Clock::now();
            // Any return value other than the line's length makes curl abort the transfer.
            return 0;
        }
    }
    return length;
}

// Refuses the first piece of body data, which stops the transfer should it get that far.
size_t on_body(char*, size_t, size_t, void*) { return 0; }

std::string latency_text(std::uint64_t ms) { return std::to_string(ms); }

// Both limits are exclusive. With 300 and 1500, a latency of 299 ms is Ok, 300 is Warn and 1500 is
// Error, although the message still begins with ok_text. A failed probe keeps the initial Error
// status and shows its shortened message.
DiagnosticCheck probe_check(const char* id, const char* label, const ProbeResult& probe, std::uint64_t ok_below,
                            std::uint64_t warn_below, const char* ok_text) {
    DiagnosticCheck check{id, label, CheckStatus::Error, "", probe.latency_ms};
    if (probe.ok) {
        check.status = probe.latency_ms < ok_below     ? CheckStatus::Ok
                       : probe.latency_ms < warn_below ? CheckStatus::Warn
                                                       : CheckStatus::Error;
        check.message = std::string(ok_text) + separator + latency_text(probe.latency_ms) + " ms";
    } else {
        check.message = std::string("Nicht erreichbar") + separator + shorten_error_text(probe.message);
    }
    return check;
}

// Builds with test hooks can redirect the probes through the environment; other builds use the
// configured address alone.
std::string base_address() {
#ifdef KAVELO_TEST_HOOKS
    if (const char* address = std::getenv("KAVELO_TEST_UPDATE_BASE_URL"); address != nullptr) return address;
#endif
    return config::update_base_url;
}

}  // namespace

// curl keeps a raw pointer to error_buffer, so the buffer must not move. Held on the heap, it
// stays in place when the HttpClient itself is moved.
struct HttpClient::Impl {
    CURL* handle = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};
    ~Impl() {
        if (handle != nullptr) curl_easy_cleanup(handle);
    }
};

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, below the definition of Impl, because unique_ptr needs the complete type to
// delete it.
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Result<HttpClient> HttpClient::create(std::chrono::milliseconds timeout) {
#ifdef KAVELO_TEST_HOOKS
    if (const char* fault = std::getenv("KAVELO_TEST_FAULT"); fault != nullptr && std::string_view(fault) == "http-client") {
        return fail("test fault: the HTTP client cannot be created");
    }
#endif
    if (const CURLcode code = global_init(); code != CURLE_OK) return fail(curl_easy_strerror(code));
    auto impl = std::make_unique<Impl>();
    impl->handle = curl_easy_init();
    if (impl->handle == nullptr) return fail("curl_easy_init failed");
    CURL* h = impl->handle;
    // Keeps curl from using signals for its timeouts, which would be a hazard in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Limits a whole transfer, name lookup and connection included, and starts anew with each
    // probe.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, impl->error_buffer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    return HttpClient(std::move(impl));
}

ProbeResult probe_endpoint(HttpClient& client, const std::string& address) {
    HttpClient::Impl& impl = client.impl();
    CURL* h = impl.handle;
    ProbeState state;
    state.handle = h;
    // The handle is reused, so text from an earlier probe must not be taken for this one's error.
    impl.error_buffer[0] = '\0';
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);

    const auto start = Clock::now();
    const CURLcode code = curl_easy_perform(h);
    const auto end = Clock::now();

    ProbeResult result;
    // Has to come before the look at code, which holds an error after the deliberate stop in
    // on_header. Redirects are not followed, so a 301 ends here as "HTTP 301".
    if (state.headers_arrived) {
        result.latency_ms = elapsed_ms(start, state.headers_at);
        result.ok = state.status >= 200 && state.status <= 299;
        if (!result.ok) result.message = "HTTP " + std::to_string(state.status);
        return result;
    }
    result.latency_ms = elapsed_ms(start, end);
    if (code == CURLE_OK) {
        // A response without the blank line seen (not expected over HTTP).
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        result.ok = status >= 200 && status <= 299;
        if (!result.ok) result.message = "HTTP " + std::to_string(status);
        return result;
    }
    // curl's buffer holds the more detailed text but can stay empty; then the general text for the
    // code is used.
    result.message = impl.error_buffer[0] != '\0' ? std::string(impl.error_buffer) : curl_easy_strerror(code);
    return result;
}

std::string shorten_error_text(std::string_view text) {
    const std::string_view trimmed = trim(text);
    if (trimmed.size() <= 120) return std::string(trimmed);
    // The test above counts bytes, and the ellipsis takes three in UTF-8, hence 117 and not 120.
    return std::string(utf8_prefix(trimmed, 117)) + "\u2026";
}

DiagnosticCheck internet_check(const ProbeResult& probe) {
    return probe_check("internet", "Internet", probe, 1500, 5000, "Verbunden");
}

// Carries no latency, since no request is made for it.
DiagnosticCheck pdfa_check(bool ghostscript_found, const std::string& ghostscript_status_text) {
    return {"pdfA", "PDF/A-Konverter", ghostscript_found ? CheckStatus::Ok : CheckStatus::Error,
            ghostscript_status_text, std::nullopt};
}

DiagnosticCheck updates_check(const ProbeResult& probe) {
    return probe_check("updates", "Software-Updates", probe, 300, 1500, "Update-Endpoint erreichbar");
}

DiagnosticCheck client_check(const std::string& client_error) {
    return {"client", "Diagnose", CheckStatus::Error, "Netzwerk-Client nicht verfügbar: " + client_error,
            std::nullopt};
}

DiagnosticsReport run_connectivity_diagnostics(bool ghostscript_found, const std::string& ghostscript_status_text,
                                               const std::string& base, std::chrono::milliseconds timeout) {
    auto client = HttpClient::create(timeout);
    if (!client) {
        return {rfc3339_local(std::chrono::system_clock::now()), {client_check(client.error().message)}};
    }
    // The probes run one after the other, so together they can take up to twice the timeout.
    const ProbeResult internet = probe_endpoint(*client, base);
    const ProbeResult updates = probe_endpoint(*client, base + "/updater/latest.json");
    DiagnosticsReport report;
    report.checks = {internet_check(internet), pdfa_check(ghostscript_found, ghostscript_status_text),
                     updates_check(updates)};
    report.checkedAt = rfc3339_local(std::chrono::system_clock::now());
    return report;
}

DiagnosticsReport run_connectivity_diagnostics(bool ghostscript_found, const std::string& ghostscript_status_text) {
    return run_connectivity_diagnostics(ghostscript_found, ghostscript_status_text, base_address(),
                                        diagnostics_timeout);
}

// Network trouble does not become an error of this call; it shows up as checks within the report.
Result<DiagnosticsReport> get_connectivity_diagnostics() {
    const bool found = find_ghostscript().ok();
    return run_connectivity_diagnostics(found, ghostscript_status());
}

}  // namespace kavelo

namespace kavelo::json {

// The words are matched exactly, so "OK" in capitals is rejected with the list of accepted words.
Result<CheckStatus> Codec<CheckStatus>::read(const Value& value) {
    if (!value.is_string()) return fail(invalid_type(value, "a string"));
    const std::string text = value.get<std::string>();
    if (text == "ok") return CheckStatus::Ok;
    if (text == "warn") return CheckStatus::Warn;
    if (text == "error") return CheckStatus::Error;
    if (text == "unknown") return CheckStatus::Unknown;
    return fail("unknown variant `" + text + "`, expected one of `ok`, `warn`, `error`, `unknown`");
}

Value Codec<CheckStatus>::write(CheckStatus status) {
    switch (status) {
        case CheckStatus::Ok: return "ok";
        case CheckStatus::Warn: return "warn";
        case CheckStatus::Error: return "error";
        case CheckStatus::Unknown: return "unknown";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new status lacks its case.
    return "unknown";
}

}  // namespace kavelo::json
