#pragma once

// The studio's analytics collector: takes the game's batches over HTTP
//   POST /events   a batch; "Authorization: Bearer <key>"
//   GET  /stats    what it took and refused since it started (with a key)
//   GET  /health   200 while it runs (for a balancer; no key)
// and keeps each event once in its store. Answers:
//   200 {"stored":n,"duplicates":m}  once the events are durable
//   400 {"error":...,"field":...}    a malformed batch, naming the field
//   401                              no key or a wrong one (counted)
//   413                              a body over the limit
//   415                              a compressed body
//   503 with Retry-After             the store cannot take them now
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "app/analytics-collector/EventStore.h"
#include "app/analytics-collector/Keys.h"

namespace httplib {
class Server;
}

namespace Collector {

struct Settings {
    std::string host = "127.0.0.1";
    int port = 8421;  // 0: any free port
    size_t bodyLimit = 1 << 20;
    size_t threads = 8;
    int retryAfterSeconds = 5;  // told to a client while the store is away
    bool quiet = false;         // no line per refused request
};

struct Counts {
    size_t batches = 0;
    size_t stored = 0;
    size_t duplicates = 0;
    size_t unauthorized = 0;
    size_t malformed = 0;
    size_t tooLarge = 0;
    size_t unavailable = 0;
};

class Server {
public:
    Server(Settings settings, Keys keys, std::unique_ptr<EventStore> store);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Takes the port (the one asked for, or a free one); throws when it cannot.
    int Bind();
    // Answers until Stop(); requests in flight are finished first.
    void Run();
    void Stop();

    Counts CountsSoFar() const;
    const EventStore& Store() const { return *_store; }
    int Port() const { return _port; }

private:
    struct Tally {
        std::atomic<size_t> batches{0}, stored{0}, duplicates{0}, unauthorized{0}, malformed{0},
            tooLarge{0}, unavailable{0};
    };

    void Routes();
    void Note(const std::string& line) const;

    Settings _settings;
    Keys _keys;
    std::unique_ptr<EventStore> _store;
    std::unique_ptr<httplib::Server> _http;
    Tally _tally;
    int _port = 0;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopping{false};
};

}  // namespace Collector
