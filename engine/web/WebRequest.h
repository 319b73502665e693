#pragma once

// One HTTP exchange: a URL, a verb, an optional raw body with its content
// type, request headers, and the answer's code and body kept in memory. It
// is sent asynchronously through the web client, which the runtime polls
// once a frame on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

class WebClient;

namespace Detail {
// The transport's side of one request: made when it is sent, freed when
// the request is disposed.
struct WebTransfer;
struct WebTransferDeleter {
    void operator()(WebTransfer* transfer) const;
};

// Its completion is raised by the client that ran the exchange; a request
// disposed, or a client stopped, lets the handlers go instead.
class WebSendState {
public:
    bool done = false;
    EventView<> Completed() { return _completed; }
    void Complete() { _completed.Raise(); }
    // Awaiting flows wake cancelled.
    void LetGo() { Event<> dropped = std::move(_completed); }

private:
    Event<> _completed;
};
}  // namespace Detail

// The asynchronous send of one request. Completed is raised once, on the
// main thread in the frame's web phase, when the answer (or a transport
// error) is in. A request disposed, or a client stopped, before that never
// completes: the handlers are let go instead, so that a flow awaiting them
// through a completion source wakes cancelled.
class WebSendOperation {
public:
    WebSendOperation() = default;

    bool IsValid() const { return static_cast<bool>(_state); }
    bool IsDone() const { return _state && _state->done; }
    // InvalidOperation on an empty handle.
    EventView<> Completed() const;

private:
    friend class WebClient;
    friend class WebRequest;
    explicit WebSendOperation(std::shared_ptr<Detail::WebSendState> state)
        : _state(std::move(state)) {}
    std::shared_ptr<Detail::WebSendState> _state;
};

// The raw bytes sent as the request's body, with their content type.
struct WebUpload {
    std::string data;
    std::string contentType;
};

// The answer's body, buffered whole.
struct WebDownload {
    std::string data;
    const std::string& Text() const { return data; }
};

class WebRequest {
public:
    // The whole exchange, connecting included, unless set otherwise.
    static constexpr int32_t kDefaultTimeoutMilliseconds = 30000;
    // The longest answer body kept, unless set otherwise.
    static constexpr size_t kDefaultBodyLimit = 8u << 20;
    static constexpr int32_t kMostRedirects = 8;

    WebRequest(std::string url, std::string verb);
    // Disposes it.
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // What is sent; none of it changes once the request is sent
    // (InvalidOperation).
    const std::string& Url() const { return _url; }
    void SetUrl(std::string url);
    const std::string& Verb() const { return _verb; }
    void SetVerb(std::string verb);
    const std::optional<WebUpload>& Upload() const { return _upload; }
    void SetUpload(WebUpload upload);
    const std::optional<WebDownload>& Download() const { return _download; }
    // Without a download part the answer's body is dropped.
    void SetDownload(WebDownload download);
    // Replaces a header of the same name, whatever its case.
    void SetRequestHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& RequestHeaders() const {
        return _headers;
    }
    int32_t Timeout() const { return _timeoutMilliseconds; }
    // Zero or less waits for ever.
    void SetTimeout(int32_t milliseconds);
    // An answer whose body grows past this many bytes ends the exchange as
    // a transport error that says so.
    size_t BodyLimit() const { return _bodyLimit; }
    void SetBodyLimit(size_t bytes);
    // Followed (the default), a redirect of 301, 302, 307 or 308 sends the
    // same verb and body to the new address; a 303 asks for a GET there, as
    // HTTP means it. Not followed, the 3xx is the answer and
    // RedirectLocation() says where it pointed.
    bool FollowsRedirects() const { return _followRedirects; }
    void SetFollowRedirects(bool follow);

    // Starts the exchange on the running web client; never waits. Once
    // only; InvalidOperation without a running client or after disposal.
    WebSendOperation Send();

    bool IsSent() const { return _state != nullptr; }
    bool IsDone() const { return _state && _state->done; }
    // The HTTP status of the answer; 0 until a whole answer came, and after
    // any transport error (a body cut short, one past the limit, a timeout).
    int64_t ResponseCode() const { return _responseCode; }
    // Where a redirect that was not followed pointed, as an absolute
    // address; empty for any other answer.
    const std::string& RedirectLocation() const { return _redirectLocation; }
    // A header of the answer by name, whatever its case; none before an answer.
    std::optional<std::string> ResponseHeader(std::string_view name) const;
    // What went wrong in transport; empty when the server answered, with
    // whatever code.
    const std::string& Error() const { return _error; }

    // Ends the exchange if it is still in flight and frees the transport
    // and the bodies; the code and the error stay readable. Twice is harmless.
    void Dispose();
    bool IsDisposed() const { return _disposed; }

private:
    friend class WebClient;
    void RequireUnsent() const;
    // The client took it off its list: what it says becomes the outcome.
    std::shared_ptr<Detail::WebSendState> Finish(
        int64_t responseCode, std::string error, std::string redirectLocation = {},
        std::vector<std::pair<std::string, std::string>> responseHeaders = {});

    std::string _url;
    std::string _verb;
    std::optional<WebUpload> _upload;
    std::optional<WebDownload> _download;
    std::vector<std::pair<std::string, std::string>> _headers;
    int32_t _timeoutMilliseconds = kDefaultTimeoutMilliseconds;
    size_t _bodyLimit = kDefaultBodyLimit;
    bool _followRedirects = true;
    int64_t _responseCode = 0;
    std::string _error;
    std::string _redirectLocation;
    std::vector<std::pair<std::string, std::string>> _responseHeaders;
    bool _disposed = false;
    std::shared_ptr<Detail::WebSendState> _state;
    WebClient* _client = nullptr;  // while in flight
    std::unique_ptr<Detail::WebTransfer, Detail::WebTransferDeleter> _transfer;
};

}  // namespace Engine
