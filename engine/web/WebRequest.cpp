/*
 * Carries one HTTP exchange from setup to outcome. The setters fill in the request until Send
 * hands it to the running WebClient and makes a completion state shared with the returned
 * WebSendOperation. The outcome then arrives through Finish, which stores it and returns that
 * state, or Dispose cuts the exchange short and lets the handlers go. _state marks the request as
 * sent, even after it finishes, while _client is set only during the flight.
 */
#include "engine/web/WebRequest.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Exceptions.h"
#include "engine/web/WebClient.h"

namespace Engine {

namespace {
// The four-iterator std::equal also compares lengths, so a prefix does not match. std::tolower
// needs values in the unsigned char range, hence the casts.
bool SameHeaderName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

EventView<> WebSendOperation::Completed() const {
    if (!_state) {
        throw InvalidOperation("An empty send operation has no completion");
    }
    return _state->Completed();
}

WebRequest::WebRequest(std::string url, std::string verb)
    : _url(std::move(url)), _verb(std::move(verb)) {}

WebRequest::~WebRequest() {
    Dispose();
}

// Nothing here clears _state, so a finished request stays locked too.
void WebRequest::RequireUnsent() const {
    if (_state || _disposed) {
        throw InvalidOperation("A web request cannot change once it is sent");
    }
}

void WebRequest::SetUrl(std::string url) {
    RequireUnsent();
    _url = std::move(url);
}

void WebRequest::SetVerb(std::string verb) {
    RequireUnsent();
    _verb = std::move(verb);
}

void WebRequest::SetUpload(WebUpload upload) {
    RequireUnsent();
    _upload = std::move(upload);
}

void WebRequest::SetDownload(WebDownload download) {
    RequireUnsent();
    _download = std::move(download);
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    RequireUnsent();
    for (auto& header : _headers) {
        if (SameHeaderName(header.first, name)) {
            // The first spelling and position stay: setting Accept and then accept leaves one
            // entry named Accept with the second value.
            header.second = std::move(value);
            return;
        }
    }
    _headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeout(int32_t milliseconds) {
    RequireUnsent();
    _timeoutMilliseconds = milliseconds;
}

void WebRequest::SetBodyLimit(size_t bytes) {
    RequireUnsent();
    _bodyLimit = bytes;
}

void WebRequest::SetFollowRedirects(bool follow) {
    RequireUnsent();
    _followRedirects = follow;
}

WebSendOperation WebRequest::Send() {
    if (_disposed) {
        throw InvalidOperation("A disposed web request cannot be sent");
    }
    if (_state) {
        throw InvalidOperation("A web request is sent once");
    }
    WebClient& client = WebClient::Require();
    client.Start(*this);
    // Made after Start, so if Start throws the request still counts as unsent.
    _state = std::make_shared<Detail::WebSendState>();
    _client = &client;
    return WebSendOperation(_state);
}

std::optional<std::string> WebRequest::ResponseHeader(std::string_view name) const {
    for (const auto& [key, value] : _responseHeaders) {
        if (SameHeaderName(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::shared_ptr<Detail::WebSendState> WebRequest::Finish(
    int64_t responseCode, std::string error, std::string redirectLocation,
    std::vector<std::pair<std::string, std::string>> responseHeaders) {
    _client = nullptr;
    _responseHeaders = std::move(responseHeaders);
    // A code only stands for an answer that came whole.
    _responseCode = error.empty() ? responseCode : 0;
    _error = std::move(error);
    // Tests the stored code, not the argument: a 302 that came with an error has become 0 and
    // keeps no location.
    _redirectLocation =
        _responseCode >= 300 && _responseCode < 400 ? std::move(redirectLocation) : std::string();
    _state->done = true;
    // The caller gets shared ownership, so the state survives if a completion handler destroys the
    // request.
    return _state;
}

void WebRequest::Dispose() {
    if (_disposed) {
        return;
    }
    // Set first, so a nested call returns at once.
    _disposed = true;
    std::shared_ptr<Detail::WebSendState> abandoned;
    if (_client) {
        _client->Withdraw(*this);
        _client = nullptr;
        _error = "The web request was disposed before it finished";
        abandoned = _state;
    }
    _transfer.reset();
    _upload.reset();
    _download.reset();
    if (abandoned) {
        // Last, with the request settled: letting the handlers go may wake
        // awaiting flows, which may look at it.
        abandoned->LetGo();
    }
}

}  // namespace Engine
