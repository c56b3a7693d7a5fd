#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cd {

// A real HTTP server on 127.0.0.1 (a free port) whose answers are set path by path, faults
// included: the scenario runner's server for scripts, and the tests' and benchmarks' server.
// Answers are served on the server's own threads; every request is recorded.
class LocalWebServer {
public:
    enum class Behaviour {
        Body,     // 200 with the body
        Status,   // that status, with an HTML body
        Stall,    // accepts and never answers
        Drip,     // the body, a few bytes a second
        Endless,  // a body that never ends
        Redirect, // 302 to another address
        Reset,    // announces a body and closes the connection half-way through it
    };
    struct Route {
        Behaviour behaviour = Behaviour::Body;
        std::string body;
        std::string contentType = "application/octet-stream";
        int status = 200;
        int bytesPerSecond = 0;
        std::string location;

        static Route Ok(std::string body, std::string type = "application/octet-stream") {
            Route r;
            r.body = std::move(body);
            r.contentType = std::move(type);
            return r;
        }
        static Route Status(int status) {
            Route r;
            r.behaviour = Behaviour::Status;
            r.status = status;
            return r;
        }
        static Route Of(Behaviour behaviour) {
            Route r;
            r.behaviour = behaviour;
            return r;
        }
        static Route Drip(std::string body, int bytesPerSecond) {
            Route r = Ok(std::move(body), "text/plain");
            r.behaviour = Behaviour::Drip;
            r.bytesPerSecond = bytesPerSecond;
            return r;
        }
        static Route Redirect(std::string to) {
            Route r;
            r.behaviour = Behaviour::Redirect;
            r.location = std::move(to);
            return r;
        }
    };
    using Headers = std::multimap<std::string, std::string>;

    LocalWebServer();
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // "http://127.0.0.1:PORT"; empty when no port could be bound.
    const std::string& base() const;
    void Set(const std::string& path, Route route);
    // Closes the listening socket: connections are refused from now on.
    void Refuse();

    // How many requests asked for the path, and the headers of the last (header names in
    // lower case).
    int RequestCount(const std::string& path) const;
    Headers LastHeaders(const std::string& path) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace cd
