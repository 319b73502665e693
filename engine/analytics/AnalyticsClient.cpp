/*
 * Turns recorded events into JSON lines, keeps them in a file in the data folder and, if the
 * endpoint is a web address, posts them in batches. Events recorded before Start wait in memory;
 * Start settles the endpoint and key, loads what an earlier run left unsent and then files the
 * early events behind it. From there Poll drives the sending, one request at a time, and has to be
 * called repeatedly. The queue file mirrors the events waiting in memory, so unsent ones survive a
 * restart.
 */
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
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace {

// The client created last. Each client remembers the one before it and puts it back when
// destroyed, so clients must go in the reverse order of their creation.
AnalyticsClient* g_shared = nullptr;

// A local static is built on first use, so overrides can be set before any client exists.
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

}  // namespace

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

// Writes the event as one line, since the queue file is read line by line. Properties keep the
// caller's order, and repeated names are not merged.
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
    const std::string path = _sendable ? QueuePath() : LocalPath();
    // A failed write is logged and not passed on to the caller of Record. When sending, the event
    // still joins the queue in memory; otherwise it is lost.
    try {
        AppendWhole(path, event.line + "\n");
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Analytics: an event could not be written to {}: {}{}", path,
                               e.what(), _sendable ? " (it is still sent from memory)" : ""));
    }
    if (_sendable) {
        _pending.push_back(std::move(event));
    }
}

void AnalyticsClient::Start(std::string apiKey) {
    if (_started) {
        Log::Warning("Analytics: the client has started already");
        return;
    }
    const AnalyticsOverrides& overrides = Overrides();
    // An override wins merely by being present, so an empty endpoint there keeps events local even
    // if SetEndpoint gave an address.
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
        // Set before the early events are handed to Keep, which chooses the file and the memory
        // queue by it.
        _sendable = true;
        LoadQueue();
        if (_verbose) {
            Log::Message(fmt::format("Analytics: sending to {}, {} events waiting in {}",
                                     ShownAddress(_endpoint), _pending.size(), QueuePath()));
        }
    }
    std::vector<Pending> early;
    // By now LoadQueue has put the older events in the queue, so these line up behind them.
    early.swap(_early);
    for (auto& event : early) {
        Keep(std::move(event));
    }
}

// What an earlier run left: event lines, and lines naming the events a
// server accepted since. A broken line (a write cut short by a crash) is
// left out with a warning; whenever the file held more than the events still
// waiting, it is written again with only those.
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
    std::unordered_set<std::string> accepted;
    // Stays true only while the file already equals what would be written back. A missing last
    // newline clears it, because the next append would run on from the unfinished line.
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
            // A line of accepted ids comes after the events it names, so the ids are only
            // collected here and applied once the whole file is read.
            if (sent && sent->IsArray()) {
                for (const JsonValue& item : sent->Items()) {
                    accepted.insert(item.Text());
                }
                tidy = false;
                continue;
            }
            if (name && name->IsString() && id && id->IsString()) {
                // The line is kept as it was read, so the event goes out with its first id and
                // time.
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
        // With the lines A, B, "A was sent" and C, this keeps B and C in that order.
        if (accepted.count(event.id) == 0) {
            // Copied before the event is moved away on the next line.
            kept.push_back(event.line);
            _pending.push_back(std::move(event));
        }
    }
    if (tidy) {
        return;
    }
    try {
        WriteAllTextAtomic(path, JoinedLines(kept));
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Analytics: the queue could not be tidied: {}", e.what()));
    }
}

// Does nothing while a request is in flight, so batches never overlap. After an accepted batch the
// same call goes on to send the next one.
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
    if (_pending.empty() || Time::RealSinceStart() < _nextSendAt) {
        return;
    }
    SendBatch();
}

// The events stay at the front of the queue until the server accepts them. Keep only adds at the
// back, so the first _sending entries remain the ones sent.
void AnalyticsClient::SendBatch() {
    const size_t count = std::min(kBatchSize, _pending.size());
    std::string body = "{\"sent\":";
    AppendJsonString(body, UtcNow());
    body += ",\"events\":[";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            body += ',';
        }
        // Each line is a complete JSON object already and goes in unquoted.
        body += _pending[i].line;
    }
    body += "]}";
    auto request = std::make_unique<WebRequest>(_endpoint, "POST");
    request->SetUpload({std::move(body), "application/json"});
    if (!_apiKey.empty()) {
        request->SetRequestHeader("Authorization", "Bearer " + _apiKey);
    }
    request->SetTimeout(kSendTimeoutMilliseconds);
    try {
        request->Send();
    } catch (const std::exception& e) {
        Backoff(e.what());
        return;
    }
    // Stored only once Send has returned normally. If it throws, no request is left behind and
    // Poll tries again when the wait is over.
    _request = std::move(request);
    _sending = count;
}

void AnalyticsClient::TakeAnswer() {
    // Code and error are copied out first, because the reset below destroys the request that holds
    // them.
    const int64_t code = _request->ResponseCode();
    const std::string error = _request->Error();
    const size_t count = _sending;
    _request.reset();
    _sending = 0;
    // Any other code, redirects included, leaves the events queued. With code 0 there is no server
    // answer to quote, so the request's own error is reported.
    if (code >= 200 && code < 300) {
        ForgetAccepted(count);
        _failures = 0;
        // Zero lifts any earlier wait, so a backlog goes out batch after batch.
        _nextSendAt = 0.0;
        if (_verbose) {
            Log::Message(
                fmt::format("Analytics: {} events sent, {} waiting", count, _pending.size()));
        }
        return;
    }
    Backoff(code != 0 ? fmt::format("the server answered {}", code) : error);
}

// The accepted events leave memory and, by a line naming them, the file; an
// empty queue empties the file.
void AnalyticsClient::ForgetAccepted(size_t count) {
    std::string line = "{\"sent\":[";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendJsonString(line, _pending.front().id);
        _pending.pop_front();
    }
    line += "]}\n";
    const std::string path = QueuePath();
    try {
        if (_pending.empty()) {
            // With nothing left waiting, the events and the notes of accepted ids in the file are
            // all spent. Otherwise a short line is appended, which saves rewriting the file for
            // each batch; LoadQueue sorts it out at the next start.
            std::filesystem::resize_file(path, 0);
        } else {
            AppendWhole(path, line);
        }
    } catch (const std::exception& e) {
        // They may go a second time after a restart; the server knows them by id.
        Log::Error(
            fmt::format("Analytics: the queue could not note {} events sent: {}", count, e.what()));
    }
}

void AnalyticsClient::Backoff(const std::string& why) {
    ++_failures;
    // The wait doubles with each failure in a row: the first waits kFirstRetrySeconds, the second
    // twice that, the third four times, up to kLongestRetrySeconds. The exponent stops at 30, so
    // the power stays bounded however long the failures go on.
    const double wait = std::min(kLongestRetrySeconds,
                                 kFirstRetrySeconds * std::ldexp(1.0, std::min(_failures - 1, 30)));
    _nextSendAt = Time::RealSinceStart() + wait;
    Log::Warning(fmt::format("Analytics: sending {} events to {} failed ({}); trying again in {} s",
                             std::min(kBatchSize, _pending.size()), ShownAddress(_endpoint), why,
                             wait));
}

}  // namespace Engine
