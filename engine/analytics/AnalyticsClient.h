#pragma once

// The analytics client: product events recorded by name with a few
// properties. With an endpoint, each event is appended to a queue file in
// the data folder as it is recorded and sent in batches (JSON over HTTP
// through the web client, moved on once a frame and never waited for); it
// leaves the queue only once the server accepted its batch, and a batch that
// failed is tried again later, waiting longer after each failure (on the
// wall clock, however fast the frames run). A batch the server refuses for
// what it is (a 4xx other than 408 and 429) is set aside in a file of its
// own so that the events behind it go on. The queue is capped; past the cap
// the oldest events make room, and once a batch goes through again one
// "events_dropped" event says how many. Without an endpoint, events are
// appended to a local file of JSON lines instead.
//
// Each event is one line of JSON: {"name":..., "properties":{...},
// "id":..., "time":...}, properties in the order given, the id unique to the
// event so that a server can recognise a batch it has seen before. The API
// key travels only in the request's header: never in a file or the log.
//
// The runtime owns one client and polls it in its web phase.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

class WebRequest;

// A property's value: a 32-bit integer or a text.
class AnalyticsValue {
public:
    AnalyticsValue(int32_t number) : _value(number) {}               // NOLINT: a value as written
    AnalyticsValue(std::string text) : _value(std::move(text)) {}    // NOLINT
    AnalyticsValue(const char* text) : _value(std::string(text)) {}  // NOLINT

    bool IsNumber() const { return std::holds_alternative<int32_t>(_value); }
    int32_t Number() const { return std::get<int32_t>(_value); }
    const std::string& Text() const { return std::get<std::string>(_value); }
    bool operator==(const AnalyticsValue& other) const = default;

private:
    std::variant<int32_t, std::string> _value;
};

// Properties in the order they are sent.
using AnalyticsProperties = std::vector<std::pair<std::string, AnalyticsValue>>;

// What whoever runs the game asked for (its command line, its environment),
// above what the scene sets. Kept for the process.
struct AnalyticsOverrides {
    std::optional<std::string> endpoint;
    std::optional<std::string> apiKey;
};

class AnalyticsClient final {
public:
    static constexpr const char* kQueueFileName = "analytics-queue.jsonl";
    static constexpr const char* kLocalFileName = "analytics.jsonl";
    static constexpr size_t kBatchSize = 50;
    // After the n-th failure in a row the next try waits first * 2^(n-1), at most the longest.
    static constexpr double kFirstRetrySeconds = 2.0;
    static constexpr double kLongestRetrySeconds = 300.0;
    // A server's Retry-After is followed up to this long.
    static constexpr double kLongestServerWaitSeconds = 3600.0;
    static constexpr int32_t kSendTimeoutMilliseconds = 15000;
    // The queue holds at most this many events and bytes of them.
    static constexpr size_t kQueueEventLimit = 10000;
    static constexpr size_t kQueueByteLimit = 5u << 20;
    // The event that reports how many the cap dropped ("count").
    static constexpr const char* kDroppedEventName = "events_dropped";
    // A refused batch goes to "<prefix><code>-<its first event's id>.jsonl".
    static constexpr const char* kRejectedFilePrefix = "analytics-rejected-";

    // While it lives it is the shared client.
    AnalyticsClient();
    // A batch in flight is let go; its events stay in the queue file.
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // The running runtime's client, or null.
    static AnalyticsClient* Shared() noexcept;

    static void SetOverrides(AnalyticsOverrides overrides);
    static const AnalyticsOverrides& Overrides();

    // Where batches go ("http://" or "https://"); empty keeps events in the
    // local file. Read when the client starts.
    void SetEndpoint(std::string url);
    // Writes each event and each batch's outcome to the log.
    void SetVerbose(bool verbose) { _verbose = verbose; }
    // Which device the batches come from, sent beside their events so that a
    // collector can tell players apart; none when empty.
    void SetDevice(std::string device) { _device = std::move(device); }
    // Smaller caps than the defaults, for tests and tools.
    void SetQueueLimits(size_t events, size_t bytes);

    // Begins keeping events: takes up what an earlier run left in the queue
    // (a broken line is left out with a warning, the good ones kept), then
    // the events recorded before now, in order. Once; again only warns.
    void Start(std::string apiKey);
    bool IsStarted() const { return _started; }

    // Records an event now. Before Start it waits in memory; it is never dropped.
    void Record(std::string_view name);
    void Record(std::string_view name, const AnalyticsProperties& properties);

    // Once a frame: takes in the answer to the batch in flight and sends the
    // next batch when one is due. Never waits.
    void Poll();

    // What it is doing, for tests and tools.
    const std::string& Endpoint() const { return _endpoint; }  // in effect once started
    bool Sends() const { return _started && _sendable; }
    size_t PendingCount() const { return _pending.size(); }  // recorded, not yet accepted
    bool IsSending() const { return _request != nullptr; }
    int32_t FailuresInARow() const { return _failures; }
    // Dropped by the cap and not yet reported.
    int64_t DroppedCount() const { return _dropped; }
    // When the next batch may go, in the wall clock's seconds.
    double NextSendAt() const { return _nextSendAt; }
    std::string QueuePath() const;
    std::string LocalPath() const;

    // The line an event is kept as (exposed for tools and tests).
    std::string EventLine(std::string_view name, const AnalyticsProperties& properties,
                          const std::string& id) const;

private:
    struct Pending {
        std::string id;
        std::string line;  // without its newline
    };

    std::string NewId();
    void Keep(Pending event);
    void LoadQueue();
    void SendBatch();
    void TakeAnswer();
    void Forget(size_t count);
    bool SetAside(size_t count, int64_t code);
    void Backoff(const std::string& why, std::optional<double> serverWait = std::nullopt);
    void EnforceLimits();
    void Append(const std::string& text);
    void CompactIfLarge();

    std::string _endpointSet;
    std::string _endpoint;
    std::string _apiKey;
    std::string _device;
    bool _verbose = false;
    bool _started = false;
    bool _sendable = false;
    std::vector<Pending> _early;  // recorded before Start
    std::deque<Pending> _pending;
    std::unique_ptr<WebRequest> _request;
    size_t _sending = 0;       // the first events of _pending, in the batch in flight
    size_t _pendingBytes = 0;  // of _pending's lines, newlines included
    size_t _fileBytes = 0;     // of the queue file, as this client wrote it
    size_t _eventLimit = kQueueEventLimit;
    size_t _byteLimit = kQueueByteLimit;
    int64_t _dropped = 0;
    bool _toldFull = false;
    int32_t _failures = 0;
    double _nextSendAt = 0.0;
    std::mt19937_64 _ids;
    AnalyticsClient* _previous = nullptr;
};

}  // namespace Engine
