/*
 * Runs blocking libcurl transfers that collect the response body in memory. A Transfer record is
 * shared between the caller and the callbacks, which enforce the size limit, report progress and
 * react to cancellation while curl_easy_perform runs, on the thread that called it. open_transfer
 * sets what both transfers have in common; the two public functions add their own time limits and
 * then judge the curl code, the HTTP status and, for the package, the exact size.
 */
#include "updater/update_transfer.hpp"

#include <curl/curl.h>

#include <memory>

#include "updater/manifest.hpp"

namespace kavelo::updater {

namespace {

constexpr std::size_t manifest_size_cap = 1024 * 1024;
constexpr long connect_timeout_ms = 15000;
// A download that delivers nothing for this long has stalled.
constexpr long stall_seconds = 30;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// The handle's options keep this record's address, so it must stay in place until the transfer is
// over. limit has to be set before the transfer starts: its default of 0 would refuse the first
// byte.
struct Transfer {
    std::string body;
    std::uint64_t limit = 0;
    bool over_limit = false;
    bool started = false;
    const DownloadEvents* events = nullptr;
    CURL* handle = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

// Called from on_body, so a response without a body announces nothing. libcurl gives -1 for an
// unknown length, which becomes an empty optional.
void announce_start(Transfer& transfer) {
    if (transfer.started) return;
    transfer.started = true;
    if (transfer.events == nullptr || !transfer.events->started) return;
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    transfer.events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                         : std::nullopt);
}

// libcurl calls this once per header line, and the blank line marks the point where the length is
// known but no body has been taken yet. A package announced as too large is thus refused before it
// is loaded.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // The end of the final response's headers.
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // Redirects and error responses are let through here, since their length says nothing
        // about the wanted object. A length equal to the limit passes.
        if (status >= 200 && status < 300 && length >= 0 && static_cast<std::uint64_t>(length) > transfer.limit) {
            transfer.over_limit = true;
            // A count other than the one received makes libcurl abort with a write error;
            // over_limit keeps the real reason for transfer_error.
            return 0;
        }
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    // Reporting the bytes as consumed lets the transfer end normally, so the caller can name the
    // HTTP status instead of a write error.
    if (status < 200 || status >= 300) return length;  // the error page is not kept
    // Still needed after the header check, because a server may announce no length. Testing before
    // the append keeps the body within the limit: with a limit of 100 and 90 bytes held, a chunk
    // of 11 is refused.
    if (transfer.body.size() + length > transfer.limit) {
        transfer.over_limit = true;
        return 0;
    }
    announce_start(transfer);
    transfer.body.append(data, length);
    if (transfer.events != nullptr && transfer.events->progress) transfer.events->progress(length);
    return length;
}

// A non-zero result ends the transfer with CURLE_ABORTED_BY_CALLBACK. Without a cancel flag the
// transfer cannot be stopped this way.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    return transfer.cancel != nullptr && transfer.cancel->load() ? 1 : 0;
}

// The result is null when libcurl gives no handle. Otherwise the handle points to transfer, which
// the callers declare first so that it is destroyed after the handle.
std::unique_ptr<CURL, CurlDeleter> open_transfer(const std::string& url, Transfer& transfer,
                                                 const TransferSettings& settings) {
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return handle;
    CURL* h = handle.get();
    transfer.handle = h;
    transfer.cancel = settings.cancel;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // HTTPS only, also after redirects; certificates and host names checked.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.extra_ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings.extra_ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // libcurl's progress reporting is off by default; without this line on_progress would not be
    // called and the cancel flag would have no effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Kavelo-Updater");
    return handle;
}

// The German sentence for a failed transfer; what names the object.
Error transfer_error(CURLcode code, CURL* handle, const Transfer& transfer, const std::string& what,
                     std::uint64_t limit) {
    // Comes first because a refusal by size also shows up as a curl error, whose general text
    // would hide the reason.
    if (transfer.over_limit) {
        return fail(what + " ist größer als angekündigt (" + std::to_string(limit) + " Bytes) und wurde verworfen.");
    }
    // Covers the connection limit, the manifest's total limit and a stalled package alike, as
    // libcurl reports the same code for all three.
    if (code == CURLE_OPERATION_TIMEDOUT) return fail("Zeitüberschreitung beim Laden: " + what + ".");
    if (code == CURLE_ABORTED_BY_CALLBACK) return fail("Das Laden wurde abgebrochen: " + what + ".");
    if (code != CURLE_OK) {
        return fail(what + " konnte nicht geladen werden: " + std::string(curl_easy_strerror(code)));
    }
    // Reached only when curl succeeded, so the cause is a status other than 200.
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return fail(what + " konnte nicht geladen werden: Der Server antwortete mit Status " + std::to_string(status) +
                ".");
}

}  // namespace

Result<std::string> fetch_manifest(const std::string& url, std::chrono::milliseconds timeout,
                                   const TransferSettings& settings) {
    const std::string what = "Das Update-Manifest";
    if (!is_https_address(url)) return fail("Das Update-Manifest muss über HTTPS geladen werden.");
    Transfer transfer;
    transfer.limit = manifest_size_cap;
    auto handle = open_transfer(url, transfer, settings);
    if (!handle) return fail("Der Netzwerk-Client für Updates ist nicht verfügbar.");
    // Limits the whole transfer, including connection and redirects.
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    const CURLcode code = curl_easy_perform(handle.get());
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    // Only 200 is accepted, although on_body collects the body of other 2xx responses too.
    if (code != CURLE_OK || status != 200) return transfer_error(code, handle.get(), transfer, what, transfer.limit);
    return std::move(transfer.body);
}

Result<std::string> download_package(const std::string& url, std::uint64_t expected_size,
                                     const TransferSettings& settings, const DownloadEvents& events) {
    const std::string what = "Das Update-Paket";
    if (!is_https_address(url)) return fail("Das Update-Paket muss über HTTPS geladen werden.");
    // Repeats the bounds of read_manifest, so they hold for an offer from elsewhere too.
    if (expected_size == 0 || expected_size > package_size_cap) return fail("Das Update-Paket ist zu groß.");
    Transfer transfer;
    transfer.limit = expected_size;
    transfer.events = &events;
    auto handle = open_transfer(url, transfer, settings);
    if (!handle) return fail("Der Netzwerk-Client für Updates ist nicht verfügbar.");
    // There is no total time-out, since a large package may take long on a slow line. Only a rate
    // below 1 byte per second for 30 s ends the download.
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, stall_seconds);
    const CURLcode code = curl_easy_perform(handle.get());
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status != 200) return transfer_error(code, handle.get(), transfer, what, transfer.limit);
    // Larger bodies were already stopped by the limit, so what fails here is too short, such as
    // 900 of 1000 bytes.
    if (transfer.body.size() != expected_size) {
        return fail("Das Update-Paket ist unvollständig (" + std::to_string(transfer.body.size()) + " von " +
                    std::to_string(expected_size) + " Bytes).");
    }
    return std::move(transfer.body);
}

}  // namespace kavelo::updater
