/*
 * Gives tests real network peers inside their own process: an HTTP server with fixed routes, and a
 * bare socket that never replies. The server's constructor registers the routes, binds, then
 * starts one thread that serves and another that limits its lifetime. Route handlers run on the
 * library's threads while the test calls in from its own, so recorded requests and the configured
 * answer are shared under one mutex. Stopping wakes and joins both threads before the shared state
 * is freed.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Testing {

namespace {
constexpr const char* kLoopback = "127.0.0.1";
constexpr auto kLifetime = std::chrono::seconds(60);
constexpr int kMaxRequests = 500;

std::string HeaderOr(const httplib::Request& request, const char* name) {
    return request.has_header(name) ? request.get_header_value(name) : "-";
}
}  // namespace

// The handlers and both threads hold a plain pointer to this object, so it must outlive them. It
// lives on the heap at a fixed address, and the owner's destructor calls Stop before freeing it.
struct LocalHttpServer::Running {
    httplib::Server server;
    std::thread listening;
    // Ends the server by itself should a test never get to stopping it.
    std::thread watchdog;
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::atomic<int> served{0};
    std::vector<Received> events;  // under the mutex
    Answer answer;

    // Only the first call does the work; later ones return at once, so an explicit stop followed
    // by the destructor joins each thread once.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                return;
            }
            // Set under the mutex so that the watchdog cannot miss it between testing its
            // condition and going to sleep. The lock is released before the joins, because the
            // watchdog and any running events handler need it to finish.
            stopping = true;
        }
        stopped.notify_all();
        server.stop();
        listening.join();
        watchdog.join();
    }
};

LocalHttpServer::LocalHttpServer(int port) : _running(std::make_unique<Running>()) {
    auto& server = _running->server;
    Running* running = _running.get();
    // One request per connection: a kept connection would hold a worker.
    server.set_keep_alive_max_count(1);
    server.set_pre_routing_handler([running](const httplib::Request&, httplib::Response& response) {
        // Counted before routing, so unknown paths use up the allowance too. The increment yields
        // the new count: request 500 still passes, and request 501 gets the 503.
        if (++running->served > kMaxRequests) {
            response.status = 503;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A GET with neither header and no body comes back as "GET|-|-|".
    auto echo = [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.method + "|" + HeaderOr(request, "Content-Type") + "|" +
                                 HeaderOr(request, "Content-Length") + "|" + request.body,
                             "text/plain");
    };
    server.Get("/echo", echo);
    server.Post("/echo", echo);
    server.Put("/echo", echo);
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("nothing here", "text/plain");
    });
    auto events = [running](const httplib::Request& request, httplib::Response& response) {
        // Stays a plain 200 with an empty body for paths below /events. For /events itself the
        // configured answer is copied under the lock, so a concurrent SetAnswer cannot change it
        // halfway through the response.
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            running->events.push_back(
                {request.body, HeaderOr(request, "Authorization"), request.method, request.path});
            if (request.path == "/events") {
                answer = running->answer;
            }
        }
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) {
            response.set_header(name, value);
        }
        if (answer.cutAfter == std::string::npos) {
            response.set_content(answer.body, "text/plain");
            return;
        }
        // With a body of 10 bytes and a cut after 4, the response announces 10, the first call
        // writes 4 at offset 0, and the next call, at offset 4, fails. The provider runs after
        // this handler has returned, hence its own copy of the answer.
        response.set_content_provider(
            answer.body.size(), "text/plain",
            [answer](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < answer.cutAfter) {
                    sink.write(answer.body.data() + offset, answer.cutAfter - offset);
                    return true;
                }
                return false;  // the connection closes short of the length it announced
            });
    };
    server.Post("/events", events);
    server.Get("/events", events);
    server.Post("/events/.*", events);
    server.Get("/events/.*", events);
    auto redirect = [](const httplib::Request& request, httplib::Response& response) {
        response.status = std::stoi(request.matches[1]);
        response.set_header("Location", "/echo");
    };
    server.Get(R"(/redirect/(\d+))", redirect);
    server.Post(R"(/redirect/(\d+))", redirect);
    server.Put(R"(/redirect/(\d+))", redirect);
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1]), 'b'), "text/plain");
    });
    server.Get(R"(/chunked/(\d+))",
               [](const httplib::Request& request, httplib::Response& response) {
                   const size_t size = std::stoul(request.matches[1]);
                   response.set_chunked_content_provider(
                       "text/plain", [size](size_t offset, httplib::DataSink& sink) {
                           // The offset counts the bytes already sent. A size of 5000 goes out as
                           // pieces of 4096 and 904, then the call at offset 5000 ends the stream.
                           if (offset >= size) {
                               sink.done();
                               return true;
                           }
                           const std::string piece(std::min<size_t>(size - offset, 4096), 'c');
                           sink.write(piece.data(), piece.size());
                           return true;
                       });
               });
    int listening = -1;
    // The library creates its socket while binding, and this callback is where the descriptor can
    // be picked up for the second listen call below.
    server.set_socket_options([&listening](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listening = socket;
    });
    _port = port == 0 ? server.bind_to_any_port(kLoopback)
                      : (server.bind_to_port(kLoopback, port) ? port : -1);
    if (_port <= 0) {
        // Thrown before either thread starts: destroying a std::thread that is still joinable
        // would terminate the program.
        throw std::runtime_error("the test server found no port on the loopback address");
    }
    // The library's queue of waiting connections is short; many clients at
    // once would wait a second for a retry.
    ::listen(listening, 128);
    // The socket listens already: connections queue until the loop takes them.
    running->listening = std::thread([running] { running->server.listen_after_bind(); });
    // A stop that comes before the loop runs would be missed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    running->watchdog = std::thread([running] {
        std::unique_lock<std::mutex> lock(running->mutex);
        // The wait gives up the mutex while sleeping and returns false only if the lifetime ran
        // out with no stop requested. The stopping flag then stays false, so a later Stop still
        // joins both threads.
        if (!running->stopped.wait_for(lock, kLifetime, [running] { return running->stopping; })) {
            running->server.stop();
        }
    });
}

LocalHttpServer::~LocalHttpServer() {
    Stop();
}

std::string LocalHttpServer::BaseUrl() const {
    return std::string("http://") + kLoopback + ":" + std::to_string(_port);
}

void LocalHttpServer::Stop() {
    _running->Stop();
}

// Returns a copy, so the caller can inspect it while further requests arrive.
std::vector<LocalHttpServer::Received> LocalHttpServer::Events() const {
    std::lock_guard<std::mutex> lock(_running->mutex);
    return _running->events;
}

void LocalHttpServer::SetAnswer(int status) {
    // Replaces the whole answer, so headers, body and cut from an earlier call are dropped as
    // well.
    SetAnswer(Answer(status));
}

void LocalHttpServer::SetAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(_running->mutex);
    _running->answer = std::move(answer);
}

// The socket listens but nothing accepts from it: the system completes the connection by itself,
// and the client then waits for a reply that never comes.
SilentServer::SilentServer() {
    _socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system choose a free one; getsockname then writes the choice back into the
    // address.
    address.sin_port = 0;
    ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
    socklen_t length = sizeof(address);
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(_socket, 128) != 0 ||
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // A destructor does not run for an object whose constructor throws, so the descriptor has
        // to be closed here.
        if (_socket >= 0) {
            ::close(_socket);
        }
        throw std::runtime_error("the silent server found no port on the loopback address");
    }
    _port = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    if (_socket >= 0) {
        ::close(_socket);
    }
}

std::string SilentServer::BaseUrl() const {
    return std::string("http://") + kLoopback + ":" + std::to_string(_port);
}

}  // namespace Testing
