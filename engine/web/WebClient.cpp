// The bookkeeping of the web requests in flight, the same for every
// transport: which client is current, the list of requests, and how a
// request completes or is let go. The transports live in CurlTransport.cpp
// (the desktop) and FetchTransport.cpp (the browser).
#include "engine/web/WebClient.h"

#include <algorithm>
#include <memory>

#include "engine/core/Exceptions.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace {

WebClient* g_client = nullptr;

}  // namespace

// Clients nest: each remembers the one before it and puts it back when it goes, so they must end
// in the reverse order of their making.
WebClient::WebClient() : _previous(g_client) {
    g_client = this;
}

WebClient::~WebClient() {
    std::vector<std::shared_ptr<Detail::WebSendState>> abandoned;
    for (WebRequest* request : _inFlight) {
        Drop(*request);
        request->_transfer.reset();  // an unfinished one is aborted
        request->_client = nullptr;
        request->_error = "The web client stopped before the request finished";
        abandoned.push_back(request->_state);
    }
    _inFlight.clear();
    g_client = _previous;
    // Flows awaiting these wake cancelled now, and cannot send through here.
    for (auto& state : abandoned) {
        state->LetGo();
    }
    Close();
}

WebClient* WebClient::Current() noexcept {
    return g_client;
}

WebClient& WebClient::Require() {
    if (!g_client) {
        throw InvalidOperation("The web client is not running");
    }
    return *g_client;
}

void WebClient::Start(WebRequest& request) {
    // Room first: once the transport has the transfer, nothing may throw.
    _inFlight.reserve(_inFlight.size() + 1);
    Begin(request);
    _inFlight.push_back(&request);
}

void WebClient::Withdraw(WebRequest& request) {
    Drop(request);
    _inFlight.erase(std::find(_inFlight.begin(), _inFlight.end(), &request));
}

void WebClient::Complete(WebRequest& request, int64_t code, std::string error, std::string location,
                         std::vector<std::pair<std::string, std::string>> headers) {
    Withdraw(request);
    const auto state =
        request.Finish(code, std::move(error), std::move(location), std::move(headers));
    state->Complete();
}

}  // namespace Engine
