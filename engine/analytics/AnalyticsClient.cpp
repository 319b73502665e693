// The analytics client: events kept as JSON lines on disk and sent in
// batches, with waits that double after a failure.
//   Helpers        addresses as the log shows them, times, server waits
//   The client     the shared instance, its endpoint and limits
//   Recording      an event's line, into the queue or the local file
//   Limits         the caps on what waits, and compaction of the file
//   The queue      what an earlier run left, read back at the start
//   Sending        a batch out, its answer taken
//   Answers        batches set aside or forgotten, the waits after failures
#include "engine/analytics/AnalyticsClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace {

// The client created last. Each client remembers the one before it and puts it back when
// destroyed, so clients must go in the reverse order of their creation.
AnalyticsClient* g_shared = nullptr;

// --- Helpers -----------------------------------------------------------------

AnalyticsOverrides& OverridesStore() {
    static AnalyticsOverrides overrides;
    return overrides;
}

// The size check comes first because std::equal reads as many characters of text as start has. The
// casts are needed because tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsWebAddress(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// The address as the log may show it: no user, password, query or fragment,
// where a key could hide.
std::string ShownAddress(std::string_view url) {
    // "user:pw@host/in?k=1" comes out as "host/in"; a scheme in front would be kept.
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    std::string_view rest = url.substr(hostStart);
    // Cut before the path is looked for, so a slash inside the query is not taken for the start of
    // the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t pathStart = rest.find('/');
    std::string_view host = rest.substr(0, pathStart);
    // The last '@' of the host part alone: an earlier one may belong to the password, and one in
    // the path must stay.
    const size_t at = host.rfind('@');
    if (at != std::string_view::npos) {
        host = host.substr(at + 1);
    }
    std::string shown(url.substr(0, hostStart));
    shown += host;
    if (pathStart != std::string_view::npos) {
        shown += rest.substr(pathStart);
    }
    return shown;
}

// The wall clock in UTC, to the millisecond: "2026-12-23T19:04:05.123Z".
std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // Seconds and milliseconds come from a single clock reading, so they cannot disagree when a
    // second turns over: 1500 ms gives second 1 and .500.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                       static_cast<int>(ms % 1000));
}

// The last line gets its newline too, so the next append begins a line of its own.
std::string JoinedLines(const std::deque<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

double WallNow() {
    return WallClock::Current().Now();
}

// An HTTP date in its three forms (RFC 9110 5.6.7), as seconds of calendar time.
std::optional<double> HttpDate(const std::string& text) {
    for (const char* form :
         {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y"}) {
        std::tm utc{};
        const char* end = strptime(text.c_str(), form, &utc);
        if (end && *end == '\0') {
            return static_cast<double>(timegm(&utc));
        }
    }
    return std::nullopt;
}

// How long a server asked to wait: whole seconds, or a date, counted from
// the answer's own Date where it gave one (so that a wrong clock on either
// side does not matter), else from this machine's calendar.
std::optional<double> ServerWait(const WebRequest& answer) {
    const std::optional<std::string> retryAfter = answer.ResponseHeader("Retry-After");
    if (!retryAfter || retryAfter->empty()) {
        return std::nullopt;
    }
    if (std::all_of(retryAfter->begin(), retryAfter->end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        return retryAfter->size() > 9 ? 1e9 : std::stod(*retryAfter);
    }
    const std::optional<double> until = HttpDate(*retryAfter);
    if (!until) {
        return std::nullopt;
    }
    const std::optional<std::string> dateHeader = answer.ResponseHeader("Date");
    std::optional<double> now = dateHeader ? HttpDate(*dateHeader) : std::nullopt;
    if (!now) {
        now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    }
    return std::max(0.0, *until - *now);
}

std::string IdList(const std::deque<std::string>& ids) {
    std::string list = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            list += ',';
        }
        AppendJsonString(list, ids[i]);
    }
    return list + "]";
}

}  // namespace

// --- The client --------------------------------------------------------------

AnalyticsClient::AnalyticsClient() : _previous(g_shared) {
    // Ids must not follow the game's seeded random source, nor disturb it.
    std::random_device device;
    std::seed_seq seed{
        device(), device(), device(), device(),
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    _ids.seed(seed);
    g_shared = this;
}

AnalyticsClient::~AnalyticsClient() {
    // An unanswered request is dropped here. Its events have not been taken out of the queue file,
    // so the next start can send them again.
    _request.reset();
    g_shared = _previous;
}

AnalyticsClient* AnalyticsClient::Shared() noexcept {
    return g_shared;
}

void AnalyticsClient::SetOverrides(AnalyticsOverrides overrides) {
    OverridesStore() = std::move(overrides);
}

const AnalyticsOverrides& AnalyticsClient::Overrides() {
    return OverridesStore();
}

void AnalyticsClient::SetQueueLimits(size_t events, size_t bytes) {
    _eventLimit = std::max<size_t>(events, 1);
    _byteLimit = std::max<size_t>(bytes, 1);
}

// Only Start reads this value, and an endpoint in the overrides wins over it.
void AnalyticsClient::SetEndpoint(std::string url) {
    if (_started) {
        Log::Warning(
            "Analytics: the endpoint is read when the client starts; this change waits "
            "for the next start");
    }
    _endpointSet = std::move(url);
}

std::string AnalyticsClient::QueuePath() const {
    return Application::DataFolder() + "/" + kQueueFileName;
}

std::string AnalyticsClient::LocalPath() const {
    return Application::DataFolder() + "/" + kLocalFileName;
}

std::string AnalyticsClient::NewId() {
    // Two draws fill the identifier, apart from its fixed bits: the literal 4 is the version, and
    // the fourth group keeps 14 random bits under a set top bit, so it begins with 8, 9, a or b.
    // For example, 0xffff there becomes 0xbfff.
    const uint64_t high = _ids();
    const uint64_t low = _ids();
    // A random (version 4) identifier in its usual form.
    return fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xffff,
                       high & 0x0fff, ((low >> 48) & 0x3fff) | 0x8000, low & 0xffffffffffffULL);
}

// --- Recording ---------------------------------------------------------------

std::string AnalyticsClient::EventLine(std::string_view name, const AnalyticsProperties& properties,
                                       const std::string& id) const {
    std::string line = "{\"name\":";
    AppendJsonString(line, name);
    line += ",\"properties\":{";
    for (size_t i = 0; i < properties.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendJsonString(line, properties[i].first);
        line += ':';
        const AnalyticsValue& value = properties[i].second;
        if (value.IsNumber()) {
            AppendJsonNumber(line, static_cast<int64_t>(value.Number()));
        } else {
            AppendJsonString(line, value.Text());
        }
    }
    line += "},\"id\":";
    AppendJsonString(line, id);
    line += ",\"time\":";
    // The time of recording; SendBatch adds the time of sending to the batch as a whole.
    AppendJsonString(line, UtcNow());
    line += '}';
    return line;
}

void AnalyticsClient::Record(std::string_view name) {
    Record(name, {});
}

void AnalyticsClient::Record(std::string_view name, const AnalyticsProperties& properties) {
    // The same id goes into the line and beside it, so ForgetAccepted can name the event without
    // parsing the line again.
    std::string id = NewId();
    Pending event{id, EventLine(name, properties, id)};
    if (_verbose) {
        Log::Message("Analytics event: " + event.line);
    }
    // Until Start has run it is not known which file an event belongs in. Early events are in
    // memory only, and are lost if Start is never called.
    if (!_started) {
        _early.push_back(std::move(event));
        return;
    }
    Keep(std::move(event));
}

// Into the queue file (sending) or the local file; in memory as well while it waits to be sent.
void AnalyticsClient::Keep(Pending event) {
    if (!_sendable) {
        try {
            AppendWhole(LocalPath(), event.line + "\n");
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Analytics: an event could not be written to {}: {}",
                                   LocalPath(), e.what()));
        }
        return;
    }
    _pendingBytes += event.line.size() + 1;
    try {
        Append(event.line + "\n");
    } catch (const std::exception& e) {
        Log::Error(
            fmt::format("Analytics: an event could not be written to {}: {} (it is still "
                        "sent from memory)",
                        QueuePath(), e.what()));
    }
    _pending.push_back(std::move(event));
    EnforceLimits();
}

void AnalyticsClient::Append(const std::string& text) {
    AppendWhole(QueuePath(), text);
    _fileBytes += text.size();
}

// --- Limits ------------------------------------------------------------------

// Past either cap the oldest events that are not in flight make room; the
// file notes them as dropped, so that a restart neither sends them nor
// forgets how many went.
void AnalyticsClient::EnforceLimits() {
    std::deque<std::string> dropped;
    while ((_pending.size() > _eventLimit || _pendingBytes > _byteLimit) &&
           _pending.size() > _sending + 1) {
        auto oldest = _pending.begin() + static_cast<std::ptrdiff_t>(_sending);
        _pendingBytes -= oldest->line.size() + 1;
        dropped.push_back(std::move(oldest->id));
        _pending.erase(oldest);
    }
    if (dropped.empty()) {
        return;
    }
    _dropped += static_cast<int64_t>(dropped.size());
    if (!_toldFull) {
        _toldFull = true;
        Log::Warning(fmt::format(
            "Analytics: the queue is full ({} events or {} bytes); the oldest events make room "
            "and how many is reported once a batch goes through",
            _eventLimit, _byteLimit));
    }
    try {
        Append(fmt::format("{{\"dropped\":{},\"ids\":{}}}\n", dropped.size(), IdList(dropped)));
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Analytics: the queue could not note {} events dropped: {}",
                               dropped.size(), e.what()));
    }
    CompactIfLarge();
}

// Notes and dropped events pile up in the file while the game is offline:
// past twice the cap it is written again with only what still waits.
void AnalyticsClient::CompactIfLarge() {
    if (_fileBytes <= 2 * _byteLimit + 4096) {
        return;
    }
    std::string text;
    text.reserve(_pendingBytes + 64);
    for (const auto& event : _pending) {
        text += event.line;
        text += '\n';
    }
    if (_dropped > 0) {
        text += fmt::format("{{\"dropped\":{},\"ids\":[]}}\n", _dropped);
    }
    try {
        WriteAllTextAtomic(QueuePath(), text);
        _fileBytes = text.size();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Analytics: the queue could not be compacted: {}", e.what()));
    }
}

// --- The queue ---------------------------------------------------------------

void AnalyticsClient::Start(std::string apiKey) {
    if (_started) {
        Log::Warning("Analytics: the client has started already");
        return;
    }
    const AnalyticsOverrides& overrides = Overrides();
    _endpoint = overrides.endpoint ? *overrides.endpoint : _endpointSet;
    _apiKey = overrides.apiKey ? *overrides.apiKey : std::move(apiKey);
    if (std::any_of(_apiKey.begin(), _apiKey.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        // It would end the header and start another: sent without it.
        Log::Error("Analytics: the API key holds a control character; events go without a key");
        _apiKey.clear();
    }
    _started = true;
    _sendable = false;
    if (_endpoint.empty()) {
        if (_verbose) {
            Log::Message("Analytics: no endpoint, events go to " + LocalPath());
        }
    } else if (!IsWebAddress(_endpoint)) {
        Log::Error(fmt::format(
            "Analytics: the endpoint \"{}\" is not an http or https address; events go to {}",
            ShownAddress(_endpoint), LocalPath()));
    } else {
        _sendable = true;
        LoadQueue();
        EnforceLimits();  // a queue left by a run with a larger cap
        if (_verbose) {
            Log::Message(fmt::format("Analytics: sending to {}, {} events waiting in {}",
                                     ShownAddress(_endpoint), _pending.size(), QueuePath()));
        }
    }
    std::vector<Pending> early;
    early.swap(_early);
    for (auto& event : early) {
        Keep(std::move(event));
    }
}

// What an earlier run left: event lines, and lines naming the events a
// server accepted (or refused, set aside) since, or the cap dropped. A broken
// line (a write cut short by a crash) is left out with a warning; whenever
// the file held more than the events still waiting, it is written again
// with only those and the count of dropped events not yet reported.
void AnalyticsClient::LoadQueue() {
    const std::string path = QueuePath();
    if (!FileExists(path)) {
        return;
    }
    std::string text;
    try {
        text = ReadAllText(path);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Analytics: the queue could not be read: {}", e.what()));
        return;
    }
    std::vector<Pending> events;
    std::unordered_set<std::string> gone;
    bool tidy = text.empty() || text.back() == '\n';
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.empty()) {
            tidy = false;
            continue;
        }
        std::string why;
        try {
            const JsonValue value = ParseJson(line, path);
            const JsonValue* name = value.IsObject() ? value.Find("name") : nullptr;
            const JsonValue* id = value.IsObject() ? value.Find("id") : nullptr;
            const JsonValue* sent = value.IsObject() ? value.Find("sent") : nullptr;
            const JsonValue* dropped = value.IsObject() ? value.Find("dropped") : nullptr;
            const JsonValue* ids = value.IsObject() ? value.Find("ids") : nullptr;
            if (sent && sent->IsArray()) {
                for (const JsonValue& item : sent->Items()) {
                    gone.insert(item.Text());
                }
                tidy = false;
                continue;
            }
            if (dropped && dropped->IsNumber() && ids && ids->IsArray()) {
                for (const JsonValue& item : ids->Items()) {
                    gone.insert(item.Text());
                }
                _dropped += static_cast<int64_t>(std::max(0.0, dropped->AsDouble()));
                tidy = false;
                continue;
            }
            if (name && name->IsString() && id && id->IsString()) {
                if (name->Text() == kDroppedEventName) {
                    _dropped = 0;  // it reported every drop before it
                }
                events.push_back({id->Text(), std::string(line)});
                continue;
            }
            why = "not an event";
        } catch (const std::exception& e) {
            why = e.what();
        }
        tidy = false;
        Log::Warning(fmt::format("Analytics: line {} of {} is broken and was left out: {}",
                                 lineNumber, path, why));
    }
    std::deque<std::string> kept;
    for (auto& event : events) {
        if (gone.count(event.id) == 0) {
            kept.push_back(event.line);
            _pendingBytes += event.line.size() + 1;
            _pending.push_back(std::move(event));
        }
    }
    _fileBytes = text.size();
    if (tidy) {
        return;
    }
    if (_dropped > 0) {
        kept.push_back(fmt::format("{{\"dropped\":{},\"ids\":[]}}", _dropped));
    }
    try {
        const std::string tidied = JoinedLines(kept);
        WriteAllTextAtomic(path, tidied);
        _fileBytes = tidied.size();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Analytics: the queue could not be tidied: {}", e.what()));
    }
}

// --- Sending -----------------------------------------------------------------

void AnalyticsClient::Poll() {
    if (!_sendable) {
        return;
    }
    if (_request) {
        if (!_request->IsDone()) {
            return;
        }
        TakeAnswer();
    }
    if (_pending.empty() || WallNow() < _nextSendAt) {
        return;
    }
    SendBatch();
}

void AnalyticsClient::SendBatch() {
    const size_t count = std::min(kBatchSize, _pending.size());
    std::string body = "{\"sent\":";
    AppendJsonString(body, UtcNow());
    if (!_device.empty()) {
        body += ",\"device\":";
        AppendJsonString(body, _device);
    }
    body += ",\"events\":[";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            body += ',';
        }
        body += _pending[i].line;
    }
    body += "]}";
    auto request = std::make_unique<WebRequest>(_endpoint, "POST");
    request->SetUpload({std::move(body), "application/json"});
    if (!_apiKey.empty()) {
        request->SetRequestHeader("Authorization", "Bearer " + _apiKey);
    }
    request->SetTimeout(kSendTimeoutMilliseconds);
    // A batch is sent to the endpoint and nowhere else: a redirect is an
    // answer to look at, never one to follow with the events.
    request->SetFollowRedirects(false);
    try {
        request->Send();
    } catch (const std::exception& e) {
        Backoff(e.what());
        return;
    }
    _request = std::move(request);
    _sending = count;
}

void AnalyticsClient::TakeAnswer() {
    const std::unique_ptr<WebRequest> answer = std::move(_request);
    const int64_t code = answer->ResponseCode();
    const size_t count = _sending;
    _sending = 0;
    if (code >= 200 && code < 300) {
        // With drops unreported the file keeps its notes of them until the
        // report is in it.
        Forget(count);
        if (_dropped > 0) {
            const auto count32 = static_cast<int32_t>(std::min<int64_t>(_dropped, INT32_MAX));
            _dropped = 0;
            Record(kDroppedEventName, {{"count", count32}});
        }
        _failures = 0;
        _nextSendAt = 0.0;
        if (_verbose) {
            Log::Message(
                fmt::format("Analytics: {} events sent, {} waiting", count, _pending.size()));
        }
        return;
    }
    if (code >= 300 && code < 400) {
        const std::string& location = answer->RedirectLocation();
        Backoff(
            fmt::format("the server answered {} pointing to {}; events go only to the "
                        "endpoint, so they wait",
                        code, location.empty() ? "nowhere" : ShownAddress(location)));
        return;
    }
    // Refused for what it holds: sending it again would only be refused
    // again, with every later event waiting behind it.
    if (code >= 400 && code < 500 && code != 408 && code != 429 && SetAside(count, code)) {
        _failures = 0;
        _nextSendAt = 0.0;
        return;
    }
    const std::optional<double> serverWait =
        code == 429 || code == 503 ? ServerWait(*answer) : std::nullopt;
    Backoff(code != 0 ? fmt::format("the server answered {}", code) : answer->Error(), serverWait);
}

// --- Answers -----------------------------------------------------------------

// The batch's events go to a file of their own, beside the queue; they
// leave the queue only once that file is whole.
bool AnalyticsClient::SetAside(size_t count, int64_t code) {
    const std::string path = fmt::format("{}/{}{}-{}.jsonl", Application::DataFolder(),
                                         kRejectedFilePrefix, code, _pending.front().id);
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += _pending[i].line;
        text += '\n';
    }
    try {
        WriteAllTextAtomic(path, text);
    } catch (const std::exception& e) {
        Log::Error(fmt::format(
            "Analytics: the server refused {} events with {}, and they could not be set aside "
            "({}); they stay in the queue",
            count, code, e.what()));
        return false;
    }
    Log::Warning(fmt::format(
        "Analytics: the server refused {} events with {}; they are set aside in {} and the "
        "queue goes on",
        count, code, path));
    Forget(count);
    return true;
}

// The first events leave memory and, by a line naming them, the file; an
// empty queue empties the file.
void AnalyticsClient::Forget(size_t count) {
    std::deque<std::string> ids;
    for (size_t i = 0; i < count; ++i) {
        _pendingBytes -= _pending.front().line.size() + 1;
        ids.push_back(std::move(_pending.front().id));
        _pending.pop_front();
    }
    try {
        if (_pending.empty() && _dropped == 0) {
            std::filesystem::resize_file(QueuePath(), 0);
            _fileBytes = 0;
        } else {
            Append("{\"sent\":" + IdList(ids) + "}\n");
            CompactIfLarge();
        }
    } catch (const std::exception& e) {
        // They may go a second time after a restart; the server knows them by id.
        Log::Error(
            fmt::format("Analytics: the queue could not note {} events sent: {}", count, e.what()));
    }
}

void AnalyticsClient::Backoff(const std::string& why, std::optional<double> serverWait) {
    ++_failures;
    double wait = std::min(kLongestRetrySeconds,
                           kFirstRetrySeconds * std::ldexp(1.0, std::min(_failures - 1, 30)));
    std::string whose;
    if (serverWait) {
        // Never sooner than a first retry: a date gone by is no licence to hammer.
        wait = std::clamp(*serverWait, kFirstRetrySeconds, kLongestServerWaitSeconds);
        whose = ", as the server asked";
    }
    _nextSendAt = WallNow() + wait;
    Log::Warning(fmt::format(
        "Analytics: sending {} events to {} failed ({}); trying again in {} s{}",
        std::min(kBatchSize, _pending.size()), ShownAddress(_endpoint), why, wait, whose));
}

}  // namespace Engine
