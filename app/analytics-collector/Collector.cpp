/*
 * Serves the collector over HTTP, joining the key check, the batch reader and the event store. A
 * request first meets the pre-routing handler, which turns away wrong keys and compressed bodies,
 * and then its route; for /events the body is gathered, read by ReadBatch and handed to the store.
 * Handlers run on several worker threads, so the tally they share is atomic and the store must
 * take concurrent calls. The owner calls Bind before Run, which blocks until Stop is called from
 * elsewhere.
 */
#include "app/analytics-collector/Collector.h"

#include <httplib.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "engine/core/Exceptions.h"
#include "engine/serialization/Json.h"

namespace Collector {

namespace {

// The collector's clock in UTC, to the millisecond.
std::string UtcNow() {
    using namespace std::chrono;
    // One reading of the clock gives both the seconds and the fraction, so they cannot disagree at
    // a turn of the second: 1500 ms gives second 1 and .500.
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The fixed widths keep
    // text order the same as time order.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                       static_cast<int>(ms % 1000));
}

// Both values go through AppendJsonString because a message can quote text from the client's body,
// which must not break out of its JSON string.
std::string FaultBody(const BatchFault& fault) {
    std::string body = "{\"error\":";
    Engine::AppendJsonString(body, fault.message);
    body += ",\"field\":";
    Engine::AppendJsonString(body, fault.field);
    body += "}";
    return body;
}

}  // namespace

Server::Server(Settings settings, Keys keys, std::unique_ptr<EventStore> store)
    : _settings(std::move(settings)),
      _keys(std::move(keys)),
      _store(std::move(store)),
      _http(std::make_unique<httplib::Server>()) {
    // Zero threads would leave nobody to answer, so it becomes one. The lambda below holds its own
    // copy of the number, as the library calls it later, when listening starts. The library owns
    // the pool it returns.
    const size_t threads = _settings.threads == 0 ? 1 : _settings.threads;
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    _http->set_payload_max_length(_settings.bodyLimit);
    // One request a connection: a kept connection would hold a worker while
    // idle, and go on taking batches for a while after Stop().
    _http->set_keep_alive_max_count(1);
    _http->set_read_timeout(10);
    _http->set_write_timeout(10);
    // The handlers capture this, so the Server has to stay at one address for as long as the
    // library may call them.
    Routes();
}

// Defined here, where httplib::Server is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
Server::~Server() = default;

void Server::Note(const std::string& line) const {
    if (!_settings.quiet) {
        std::fprintf(stderr, "analytics-collector: %s\n", line.c_str());
    }
}

void Server::Routes() {
    // The key is checked before the body is read: a stranger's body is never taken in.
    _http->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            // Unhandled means that routing goes on as usual, not that the request failed. Handled
            // ends it with the response as it stands.
            if (request.path == "/health") {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            if (_keys.Accepts(request.get_header_value("Authorization"))) {
                // A compressed body would be inflated whole before its size is
                // checked: a few hundred kilobytes of gzip can ask for gigabytes.
                const std::string encoding = request.get_header_value("Content-Encoding");
                if (!encoding.empty() && encoding != "identity") {
                    ++_tally.malformed;
                    // The header is the client's own text, so no more than 40 bytes of it go into
                    // the log line.
                    Note(fmt::format("415 from {}: a body in \"{}\" encoding", request.remote_addr,
                                     encoding.substr(0, 40)));
                    response.status = 415;
                    response.set_content(
                        "{\"error\":\"send the body uncompressed\","
                        "\"field\":\"Content-Encoding\"}",
                        "application/json");
                    return httplib::Server::HandlerResponse::Handled;
                }
                return httplib::Server::HandlerResponse::Unhandled;
            }
            ++_tally.unauthorized;
            Note(fmt::format(
                "401 for {} {} from {}: {}", request.method, request.path, request.remote_addr,
                request.has_header("Authorization") ? "the key is not one of ours" : "no key"));
            response.status = 401;
            response.set_header("WWW-Authenticate", "Bearer");
            response.set_content("{\"error\":\"the key is missing or wrong\"}", "application/json");
            return httplib::Server::HandlerResponse::Handled;
        });
    // Runs once a response is finished, so it counts a 413 whether the library or the /events
    // handler set it. The handler therefore leaves the tally alone, or such a request would count
    // twice.
    _http->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        if (response.status == 413) {
            ++_tally.tooLarge;
            Note(fmt::format("413 for a body over {} bytes from {}", _settings.bodyLimit,
                             request.remote_addr));
        }
    });
    _http->Get("/health", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok\n", "text/plain");
    });
    _http->Get("/stats", [this](const httplib::Request&, httplib::Response& response) {
        const Counts counts = CountsSoFar();
        response.set_content(
            fmt::format("{{\"batches\":{},\"stored\":{},\"duplicates\":{},\"unauthorized\":{},"
                        "\"malformed\":{},\"tooLarge\":{},\"unavailable\":{}}}",
                        counts.batches, counts.stored, counts.duplicates, counts.unauthorized,
                        counts.malformed, counts.tooLarge, counts.unavailable),
            "application/json");
    });
    _http->Post("/events", [this](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& content) {
        // The library holds a told length to the limit, but reads a chunked
        // body whole: this one stops at the limit either way.
        std::string body;
        bool tooLarge = false;
        const bool whole = content([&](const char* data, size_t length) {
            // Written as a subtraction so that it cannot overflow; body never exceeds the limit,
            // so it cannot wrap below zero either. With a limit of 1048576 and 1048000 bytes held,
            // 576 more fit and 577 do not.
            if (length > _settings.bodyLimit - body.size()) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge) {
            response.status = 413;
            return;
        }
        if (!whole) {
            // The library has answered already (413 for a told length past the limit).
            if (response.status == -1) {
                // A status of -1 means that none was set yet: the body broke off for some other
                // reason, such as a lost connection.
                response.status = 400;
            }
            return;
        }
        auto read = ReadBatch(body);
        if (auto* fault = std::get_if<BatchFault>(&read)) {
            ++_tally.malformed;
            Note(fmt::format("400 from {}: {}", request.remote_addr, fault->message));
            response.status = 400;
            response.set_content(FaultBody(*fault), "application/json");
            return;
        }
        const Batch& batch = std::get<Batch>(read);
        StoreResult result;
        try {
            // The success answer and its counts come only after Store returns. A client that gets
            // 503 can send the same batch again, since events already kept are recognised by id
            // and counted as duplicates.
            result = _store->Store(batch, UtcNow());
        } catch (const std::exception& e) {
            ++_tally.unavailable;
            Note(fmt::format("503: {}", e.what()));
            response.status = 503;
            response.set_header("Retry-After", std::to_string(_settings.retryAfterSeconds));
            response.set_content("{\"error\":\"the store cannot take events now\"}",
                                 "application/json");
            return;
        }
        ++_tally.batches;
        _tally.stored += result.stored;
        _tally.duplicates += result.duplicates;
        response.set_content(
            fmt::format("{{\"stored\":{},\"duplicates\":{}}}", result.stored, result.duplicates),
            "application/json");
    });
}

// Must come before Run, which listens on the socket bound here. Both branches bring failure down
// to a port of -1, so one test covers them.
int Server::Bind() {
    if (_settings.port == 0) {
        _port = _http->bind_to_any_port(_settings.host);
    } else {
        _port = _http->bind_to_port(_settings.host, _settings.port) ? _settings.port : -1;
    }
    if (_port <= 0) {
        throw Engine::InvalidOperation(
            fmt::format("cannot listen on {}:{}", _settings.host, _settings.port));
    }
    return _port;
}

// Sets _running before it looks at _stopping, while Stop does the reverse: sets _stopping, then
// looks at _running. Whichever way they interleave, either Run sees the stop and never listens, or
// Stop sees Run and waits for it. Swapping either pair could lose a stop.
void Server::Run() {
    _running = true;
    if (!_stopping) {
        _http->listen_after_bind();
    }
    _running = false;
}

void Server::Stop() {
    _stopping = true;
    // Asked while Run is on its way to listening: wait until it listens.
    while (_running && !_http->is_running()) {
        std::this_thread::yield();
    }
    _http->stop();
}

// Each counter is read on its own, so under load the figures may come from slightly different
// moments: a batch can be counted before its events are.
Counts Server::CountsSoFar() const {
    Counts counts;
    counts.batches = _tally.batches;
    counts.stored = _tally.stored;
    counts.duplicates = _tally.duplicates;
    counts.unauthorized = _tally.unauthorized;
    counts.malformed = _tally.malformed;
    counts.tooLarge = _tally.tooLarge;
    counts.unavailable = _tally.unavailable;
    return counts;
}

}  // namespace Collector
