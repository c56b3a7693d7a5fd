/*
 * Serves canned HTTP answers on a loopback port from a background thread, looking each GET up in a
 * table of routes by path. A handler records the request and copies its route under the one mutex,
 * then answers from the copy with the lock released, so routes can be changed while slow answers
 * are still running. The same mutex guards the stop flag, which the long-running faults watch so
 * that shutdown can end them. The records outlive the listening thread and can still be read after
 * the server has stopped.
 */
#include "platform/web/LocalWebServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cd {

struct LocalWebServer::State {
    httplib::Server server;
    std::thread thread;
    std::string base;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, Route> routes;
    std::map<std::string, int> counts;
    std::map<std::string, Headers> lastHeaders;

    // Waits up to `seconds`; false once the server is stopping.
    bool Sleep(double seconds) {
        std::unique_lock lock(mutex);
        // The predicate's value comes back, so an already stopped server returns false at once
        // instead of waiting out the time.
        return !stopping.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return stopped; });
    }

    // Can run twice, from Refuse and then from the destructor: the second call finds the thread
    // already joined and skips the join.
    void Stop() {
        {
            // The lock is released before the join below, because handlers take the same mutex and
            // could not finish while it was held.
            std::lock_guard lock(mutex);
            stopped = true;
        }
        stopping.notify_all();
        server.stop();
        if (thread.joinable()) {
            thread.join();
        }
    }

    void Answer(const httplib::Request& request, httplib::Response& response) {
        Route route;
        bool found = false;
        {
            std::lock_guard lock(mutex);
            // Counted before the route lookup, so requests that end in a 404 are recorded too.
            ++counts[request.path];
            Headers& headers = lastHeaders[request.path];
            headers.clear();
            for (const auto& [name, value] : request.headers) {
                std::string lower = name;
                // Lower-casing lets callers look a header up in one spelling. The unsigned char
                // parameter matters, since tolower is undefined for negative values.
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                headers.emplace(lower, value);
            }
            if (auto it = routes.find(request.path); it != routes.end()) {
                route = it->second;
                found = true;
            }
        }
        if (!found) {
            response.status = 404;
            response.set_content("<html><body>Not found</body></html>", "text/html");
            return;
        }
        switch (route.behaviour) {
        case Behaviour::Body:
            response.set_content(route.body, route.contentType);
            break;
        case Behaviour::Status:
            response.status = route.status;
            response.set_content("<html><body><h1>" + std::to_string(route.status) +
                                     "</h1></body></html>",
                                 "text/html");
            break;
        case Behaviour::Stall:
            // Holds the connection open without an answer, waking every 50 ms; the 503 is set only
            // once the server is stopping.
            while (Sleep(0.05)) {
            }
            response.status = 503;
            break;
        case Behaviour::Drip: {
            auto body = std::make_shared<std::string>(route.body);
            // One byte goes out per gap: 20 bytes a second gives 0.05 s. Zero or negative rates
            // count as 1, which avoids dividing by zero.
            double gap = 1.0 / std::max(route.bytesPerSecond, 1);
            response.set_content_provider(
                body->size(), route.contentType,
                [this, body, gap](size_t offset, size_t, httplib::DataSink& sink) {
                    if (!Sleep(gap)) {
                        return false;
                    }
                    return sink.write(body->data() + offset, 1);
                });
            break;
        }
        case Behaviour::Endless:
            // Chunked encoding announces no length, so a client can notice the size only by
            // counting what arrives.
            response.set_chunked_content_provider(
                "application/json", [this](size_t, httplib::DataSink& sink) {
                    static const std::string chunk(16 * 1024, ' ');
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    bool alive = false;
                    {
                        std::lock_guard lock(mutex);
                        alive = !stopped;
                    }
                    return alive && sink.write(chunk.data(), chunk.size());
                });
            break;
        case Behaviour::Redirect:
            response.set_redirect(route.location, 302);
            break;
        case Behaviour::Reset:
            // The first call, at offset 0, sends 2048 of the 4096 announced bytes; the next call
            // comes with offset 2048 and returns false, which ends the transfer early.
            response.set_content_provider(
                4096, route.contentType, [](size_t offset, size_t, httplib::DataSink& sink) {
                    static const std::string half(2048, '{');
                    // Half the announced body, then the connection goes.
                    return offset == 0 && sink.write(half.data(), half.size());
                });
            break;
        }
    }
};

LocalWebServer::LocalWebServer() : state_(std::make_unique<State>()) {
    State& s = *state_;
    // One request per connection, so an idle kept-alive connection does not occupy a worker.
    s.server.set_keep_alive_max_count(1);
    s.server.Get(".*", [&s](const httplib::Request& request, httplib::Response& response) {
        s.Answer(request, response);
    });
    // Binding happens before the thread starts, so the port is known for the base address. On
    // failure the base stays empty and no thread exists to join.
    int port = s.server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return;
    }
    s.base = "http://127.0.0.1:" + std::to_string(port);
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // Returning only once the loop runs means the first request, or an immediate Stop, meets a
    // server that is already listening.
    while (!s.server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LocalWebServer::~LocalWebServer() {
    state_->Stop();
}

const std::string& LocalWebServer::base() const {
    return state_->base;
}

void LocalWebServer::Set(const std::string& path, Route route) {
    std::lock_guard lock(state_->mutex);
    state_->routes[path] = std::move(route);
}

void LocalWebServer::Refuse() {
    state_->Stop();
}

int LocalWebServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->counts.find(path);
    return it == state_->counts.end() ? 0 : it->second;
}

LocalWebServer::Headers LocalWebServer::LastHeaders(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->lastHeaders.find(path);
    return it == state_->lastHeaders.end() ? Headers{} : it->second;
}

} // namespace cd
