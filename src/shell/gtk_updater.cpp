// The updater's operations for the page: check, download (with progress
// events), install. The network work runs on worker threads; answers and
// events go back on the main thread, in order.
#include <chrono>
#include <optional>

#include "shell/gtk_shell_state.hpp"
#include "updater/check_timeout.hpp"
#include "updater/updater_service.hpp"

namespace kavelo::shell {

namespace {

// An offered update, as the page holds it by its handle.
struct HeldUpdate {
    updater::UpdateOffer offer;
};

// A downloaded, verified package; only in memory.
struct DownloadedPackage {
    // Holds the update itself, not its handle, so the offer lives as long as the package and
    // install_update can check by pointer that the two belong together.
    std::shared_ptr<const HeldUpdate> update;
    std::string bytes;
};

// A missing key, a negative number or text all give nullopt, so callers treat a malformed handle
// just like an absent one.
std::optional<std::uint32_t> rid_argument(const json::Value& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_number_unsigned()) return std::nullopt;
    return static_cast<std::uint32_t>(arguments[key].get<std::uint64_t>());
}

// Runs work on a worker thread of the shell.
void start_worker(ShellState& state, std::function<void()> work) {
    // Each start first clears out the workers that have finished, so the list does not grow with
    // every check. The join is needed because destroying a joinable std::thread ends the program,
    // and it is short because done is set as the thread's last step.
    std::erase_if(state.workers, [](ShellState::Worker& worker) {
        if (!worker.done->load()) return false;
        worker.thread.join();
        return true;
    });
    // Shared by the thread and its list entry, so neither depends on the other's lifetime.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done] {
        work();
        done->store(true);
    });
    state.workers.push_back(ShellState::Worker{std::move(thread), done});
}

}  // namespace

void check_for_update(ShellState& state, const json::Value& arguments, Reply reply) {
    // Stays empty when the page gives no numeric timeout; check_timeout then decides without a
    // requested value.
    std::optional<double> requested;
    if (arguments.is_object() && arguments.contains("timeout") && arguments["timeout"].is_number()) {
        requested = arguments["timeout"].get<double>();
    }
    const std::chrono::milliseconds timeout = updater::check_timeout(requested);
    auto queue = state.main_queue;
    const updater::UpdaterService* service = state.updater.get();
    // The worker keeps plain pointers to the shell and its service, so both must outlive it;
    // stop_updater joins the workers for that reason.
    ShellState* shell = &state;
    // The reply travels on to the main thread, where it is answered and
    // released; the worker keeps no reference to it.
    start_worker(state, [=, reply = std::move(reply)]() mutable {
        auto outcome = service->check(timeout);
        queue->post([=, reply = std::move(reply), outcome = std::move(outcome)] {
            // Three results are told apart: a failed check rejects, a check without an offer
            // resolves with null, and an offer resolves with an object whose rid download_update
            // expects.
            if (!outcome) return reply->reject(outcome.error().message);
            if (!outcome->has_value()) return reply->resolve(nullptr);
            const auto& offer = **outcome;
            auto held = std::make_shared<HeldUpdate>(HeldUpdate{offer});
            json::Value answer = json::Value::object();
            answer["rid"] = shell->resources.add(held);
            answer["currentVersion"] = service->current_version().text();
            answer["version"] = offer.version.text();
            // An empty date or empty notes reach the page as null, not as an empty string.
            answer["date"] = offer.date.empty() ? json::Value() : json::Value(offer.date);
            answer["body"] = offer.notes.empty() ? json::Value() : json::Value(offer.notes);
            reply->resolve(std::move(answer));
        });
    });
}

void download_update(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto rid = rid_argument(arguments, "rid");
    auto held = rid ? state.resources.get<HeldUpdate>(*rid) : nullptr;
    // An absent, malformed or unknown handle is refused here, before a worker is started.
    if (!held) return reply->reject("Es wurde kein Update zum Herunterladen gefunden.");
    std::optional<std::uint64_t> on_event;
    if (arguments.contains("onEvent") && arguments["onEvent"].is_number_unsigned()) {
        on_event = arguments["onEvent"].get<std::uint64_t>();
    }
    auto queue = state.main_queue;
    const updater::UpdaterService* service = state.updater.get();
    ShellState* shell = &state;
    // Called on the worker, but delivers on the main thread through the queue. Without an onEvent
    // id the events are dropped and the download goes on.
    auto send = [=](json::Value event) {
        if (!on_event) return;
        queue->post([=, event = std::move(event)] { deliver_to_callback(*shell, *on_event, event); });
    };
    start_worker(state, [=, reply = std::move(reply)]() mutable {
        updater::DownloadEvents events;
        events.started = [&](std::optional<std::uint64_t> length) {
            json::Value data = json::Value::object();
            // When the length is not known, the page gets null and can only add up the chunk
            // lengths.
            data["contentLength"] = length ? json::Value(*length) : json::Value();
            send(json::Value{{"event", "Started"}, {"data", data}});
        };
        events.progress = [&](std::size_t chunk) {
            send(json::Value{{"event", "Progress"}, {"data", json::Value{{"chunkLength", chunk}}}});
        };
        // The captured held keeps the offer alive during the download, even if a new document
        // clears the resources meanwhile.
        auto package = service->download(held->offer, events);
        // Queued before the answer, so the page sees Finished before its request resolves. After a
        // failure no Finished is sent, only the rejection.
        if (package) send(json::Value{{"event", "Finished"}});
        queue->post([=, reply = std::move(reply), package = std::move(package)]() mutable {
            if (!package) return reply->reject(package.error().message);
            auto downloaded = std::make_shared<DownloadedPackage>(DownloadedPackage{held, std::move(*package)});
            json::Value answer = json::Value::object();
            answer["rid"] = shell->resources.add(downloaded);
            reply->resolve(std::move(answer));
        });
    });
}

void install_update(ShellState& state, const json::Value& arguments, Reply reply) {
    const auto rid = rid_argument(arguments, "rid");
    const auto package_rid = rid_argument(arguments, "packageRid");
    auto held = rid ? state.resources.get<HeldUpdate>(*rid) : nullptr;
    auto package = package_rid ? state.resources.get<DownloadedPackage>(*package_rid) : nullptr;
    // The pointers are compared, not the versions: if two checks offer the same version as A and
    // B, a package downloaded for A is refused together with B.
    if (!held || !package || package->update != held) {
        return reply->reject("Das Update wurde noch nicht vollständig heruntergeladen und geprüft.");
    }
    // Runs directly on the calling thread, unlike check and download, so the reply is sent only
    // once install has returned.
    if (auto installed = state.updater->install(held->offer, package->bytes); !installed) {
        return reply->reject(installed.error().message);
    }
    reply->resolve(nullptr);
}

void stop_updater(ShellState& state) {
    // Must come before the joins: the updater service was given this flag's address when it was
    // built, and a flag set afterwards could not reach work that is still running.
    state.stopping = true;
    for (auto& worker : state.workers) {
        if (worker.thread.joinable()) worker.thread.join();
    }
    state.workers.clear();
}

}  // namespace kavelo::shell
