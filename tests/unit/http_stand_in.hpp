// A stand-in HTTP server on 127.0.0.1 for the diagnostics tests: each path
// answers with its status after a delay; the body may follow later.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace kavelo::testing {

// One background thread takes connections in turn, so a route's delay also holds back the clients
// queued behind it. That thread works on this object through the captured pointer, which is why
// copying is deleted and the destructor joins before the members go away.
class HttpStandIn {
public:
    struct Route {
        int status = 200;
        std::chrono::milliseconds delay{0};       // before the headers
        std::chrono::milliseconds body_delay{0};  // between headers and body
        std::string body = "{}";
    };

    explicit HttpStandIn(std::map<std::string, Route> routes) : routes_(std::move(routes)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0 from the value initialisation, so bind lets the kernel choose a free
        // one and tests can run side by side.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        // getsockname reads this as the size of the buffer and writes back the size used, so it
        // has to be set before the call.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, because serve() uses the listener at once. From here on routes_ is only
        // read, so it needs no lock.
        thread_ = std::thread([this] { serve(); });
    }

    ~HttpStandIn() {
        // The order matters: the flag ends the loops, the join waits for the thread, and only then
        // may the listener be closed, since serve() polls it until it returns.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Counts requests whose headers arrived in full, unknown paths included. The count rises
    // before the route's delay, so a client that gives up waiting is counted too.
    int requests() const { return requests_; }

    // An address on which nothing listens.
    static std::string closed_port_base() {
        // The socket is bound to get a free port number but never listens, and it is closed before
        // the address is returned.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

private:
    bool wait(std::chrono::milliseconds duration) {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            if (stop_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !stop_;
    }

    static void send_all(int fd, const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            // A client may have hung up after its own timeout; without MSG_NOSIGNAL the resulting
            // SIGPIPE would end the test process. send may also take just part of the text, hence
            // the loop.
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    void handle(int fd) {
        std::string request;
        char buffer[4096];
        // The headers can arrive in pieces, so reading goes on until the blank line that ends
        // them. The short poll lets a silent client be dropped once stop_ is set.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                if (stop_) return;
                continue;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        ++requests_;
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so substr(4, 2) gives "/a". A query
        // string would stay part of the key.
        const auto first_space = request.find(' ');
        const auto second_space = request.find(' ', first_space + 1);
        const std::string path = request.substr(first_space + 1, second_space - first_space - 1);
        const auto found = routes_.find(path);
        const Route route = found != routes_.end() ? found->second : Route{404, {}, {}, "nicht da"};
        if (!wait(route.delay)) return;
        // Content-Length announces the whole body before body_delay begins, so the client knows
        // that more is to come while it waits.
        send_all(fd, "HTTP/1.1 " + std::to_string(route.status) + " Status\r\nContent-Type: application/json\r\n" +
                         "Content-Length: " + std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n");
        if (!wait(route.body_delay)) return;
        send_all(fd, route.body);
    }

    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit brings the loop back to stop_ even when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            handle(fd);
            ::close(fd);
        }
    }

    std::map<std::string, Route> routes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace kavelo::testing
