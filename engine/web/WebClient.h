#pragma once

// Carries the web requests in flight. The runtime polls it once a frame on
// the main thread; a poll moves every transfer on as far as it can without
// waiting and completes those that finished. While it lives it is the
// current client.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class WebRequest;

class WebClient final {
public:
    WebClient();
    // Requests still in flight are let go: they never complete, and flows
    // awaiting them wake cancelled.
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    static WebClient* Current() noexcept;
    // The current client, or InvalidOperation.
    static WebClient& Require();

    // Once a frame: moves the transfers on and raises the completions of
    // those that finished. Handlers may send and dispose requests.
    void Poll();
    size_t InFlightCount() const { return _inFlight.size(); }

    // Waits until a transfer in flight has traffic, at most this long; at
    // once when nothing is in flight. For headless tools and tests that
    // turn frames faster than answers come; the game's frames never call it.
    void WaitForTraffic(int32_t maxMilliseconds);

private:
    friend class WebRequest;
    void Start(WebRequest& request);
    // Takes a request off the transport and the list, without completing it.
    void Withdraw(WebRequest& request);
    // Off the list and completed with the answer: its awaiting flows go on.
    void Complete(WebRequest& request, int64_t code, std::string error, std::string location,
                  std::vector<std::pair<std::string, std::string>> headers);

    // What each transport (libcurl on the desktop, the page's fetch in the
    // browser) does in its own file; the bookkeeping above is shared.
    void Begin(WebRequest& request);  // sets request._transfer going
    void Drop(WebRequest& request);   // the transport lets the transfer go
    void Close();                     // the transport itself, at the end

    void* _multi = nullptr;  // the transport, made with the first request
    std::vector<WebRequest*> _inFlight;
    WebClient* _previous = nullptr;
};

}  // namespace Engine
