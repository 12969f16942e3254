// Connectivity diagnostics: the command get_connectivity_diagnostics with its
// Ghostscript row and two timed HTTP probes of the update server.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json_record.hpp"
#include "lib/result.hpp"

namespace kavelo {

enum class CheckStatus { Ok, Warn, Error, Unknown };

struct DiagnosticCheck {
    std::string id;
    std::string label;
    CheckStatus status = CheckStatus::Unknown;
    std::string message;
    std::optional<std::uint64_t> latencyMs;
};

struct DiagnosticsReport {
    std::string checkedAt;
    std::vector<DiagnosticCheck> checks;
};

// The outcome of one request (not sent to the page).
struct ProbeResult {
    std::uint64_t latency_ms = 0;
    bool ok = false;
    std::string message;  // "HTTP {}" or the client's error text; unused when ok
};

inline constexpr std::chrono::milliseconds diagnostics_timeout{8000};

// A blocking HTTP client over libcurl: TLS verification on, a total time-out
// per request, no headers, user agent or proxy setting of the program's own.
// Requests through one client may reuse its connection.
class HttpClient {
public:
    static Result<HttpClient> create(std::chrono::milliseconds timeout);
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;
    ~HttpClient();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    explicit HttpClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// One GET request; waits for the response headers only, never for the body.
ProbeResult probe_endpoint(HttpClient& client, const std::string& address);

// Trimmed; longer than 120 bytes: the longest beginning of at most 117 bytes
// that ends at a character boundary, then "…".
std::string shorten_error_text(std::string_view text);

// The rows of the report.
DiagnosticCheck internet_check(const ProbeResult& probe);
DiagnosticCheck pdfa_check(bool ghostscript_found, const std::string& ghostscript_status_text);
DiagnosticCheck updates_check(const ProbeResult& probe);
DiagnosticCheck client_check(const std::string& client_error);

// The probes of base_address and base_address + "/updater/latest.json".
DiagnosticsReport run_connectivity_diagnostics(bool ghostscript_found, const std::string& ghostscript_status_text,
                                               const std::string& base_address, std::chrono::milliseconds timeout);
// The same with the update server of the build settings and 8 seconds.
DiagnosticsReport run_connectivity_diagnostics(bool ghostscript_found, const std::string& ghostscript_status_text);

// The command body; never fails.
Result<DiagnosticsReport> get_connectivity_diagnostics();

}  // namespace kavelo

template <>
struct kavelo::json::Codec<kavelo::CheckStatus> {
    static Result<kavelo::CheckStatus> read(const Value& value);
    static Value write(kavelo::CheckStatus status);
};

template <>
struct kavelo::json::RecordLayout<kavelo::DiagnosticCheck> {
    static constexpr std::string_view name = "DiagnosticCheck";
    static constexpr auto members = std::make_tuple(
        required("id", &DiagnosticCheck::id), required("label", &DiagnosticCheck::label),
        required("status", &DiagnosticCheck::status), required("message", &DiagnosticCheck::message),
        required("latencyMs", &DiagnosticCheck::latencyMs));
};

template <>
struct kavelo::json::RecordLayout<kavelo::DiagnosticsReport> {
    static constexpr std::string_view name = "DiagnosticsReport";
    static constexpr auto members = std::make_tuple(required("checkedAt", &DiagnosticsReport::checkedAt),
                                                    required("checks", &DiagnosticsReport::checks));
};
