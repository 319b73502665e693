// The transport of the web requests in the browser: the page's own fetch,
// by way of emscripten's fetch API. Its answers arrive between frames; a
// poll completes those that arrived, as the desktop's transport does.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace Detail {

// One fetch and what it brought back. Emscripten is handed this object's address as userData, so
// it is never copied and stays on the heap from Start until the request lets it go.
struct WebTransfer {
    emscripten_fetch_t* fetch = nullptr;
    WebRequest* request = nullptr;
    bool finished = false;
    int64_t code = 0;
    std::string error;
    std::string body;
    std::vector<std::string> headerText;      // kept while the fetch runs
    std::vector<const char*> headerPointers;  // name, value, ..., null

    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;
    ~WebTransfer() {
        // The members still live in this body, which matters because closing an unfinished fetch
        // may call OnError, and that writes into them.
        if (fetch) {
            emscripten_fetch_close(fetch);  // an unfinished one is aborted
        }
    }
};

void WebTransferDeleter::operator()(WebTransfer* transfer) const {
    delete transfer;
}

}  // namespace Detail

namespace {

WebClient* g_client = nullptr;

// Notes the result and raises nothing; a later Poll completes the request. A 404 ends with code
// 404 and an empty error, a lost connection with code 0 and an error text.
void Arrived(emscripten_fetch_t* fetch, bool succeeded) {
    auto* transfer = static_cast<Detail::WebTransfer*>(fetch->userData);
    transfer->finished = true;
    transfer->code = fetch->status;
    if (fetch->data && fetch->numBytes > 0) {
        transfer->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    // An answer with an error status is still an answer, as on the desktop;
    // no answer at all (status 0) is the failure.
    if (!succeeded && fetch->status == 0) {
        transfer->error =
            fetch->statusText[0] ? fetch->statusText : "The browser could not reach the server";
    }
}

void OnSuccess(emscripten_fetch_t* fetch) {
    Arrived(fetch, true);
}
void OnError(emscripten_fetch_t* fetch) {
    Arrived(fetch, false);
}

}  // namespace

WebClient::WebClient() : _previous(g_client) {
    g_client = this;
}

WebClient::~WebClient() {
    std::vector<std::shared_ptr<Detail::WebSendState>> abandoned;
    // A fetch that has arrived but was not polled yet is abandoned like the rest. With _client
    // null, a later Dispose does not call Withdraw on a client that is gone.
    for (WebRequest* request : _inFlight) {
        request->_transfer.reset();
        request->_client = nullptr;
        request->_error = "The web client stopped before the request finished";
        abandoned.push_back(request->_state);
    }
    _inFlight.clear();
    // Restored before any handlers are let go, so a flow waking below finds the earlier client or
    // none. The shared states keep the events alive even if such a flow destroys its request.
    g_client = _previous;
    for (auto& state : abandoned) {
        Event<> dropped = std::move(state->completed);
    }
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
    auto transfer =
        std::unique_ptr<Detail::WebTransfer, Detail::WebTransferDeleter>(new Detail::WebTransfer());
    transfer->request = &request;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // The ending null needs a byte as well, so a verb exactly as long as the array is refused
    // already.
    if (request._verb.size() >= sizeof(attr.requestMethod)) {
        throw Exception("The web request's verb \"" + request._verb + "\" is too long");
    }
    std::strcpy(attr.requestMethod, request._verb.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = &OnSuccess;
    attr.onerror = &OnError;
    attr.userData = transfer.get();
    attr.timeoutMSecs = request._timeoutMilliseconds > 0
                            ? static_cast<unsigned long>(request._timeoutMilliseconds)
                            : 0;
    const bool bodiless = request._verb == "GET" || request._verb == "HEAD";
    bool typed = false;
    for (const auto& [name, value] : request._headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        typed = typed || lower == "content-type";
        transfer->headerText.push_back(name);
        transfer->headerText.push_back(value);
    }
    const WebUpload* upload = request._upload ? &*request._upload : nullptr;
    // A Content-Type among the request's own headers, in whatever case, wins over the upload's.
    if (!bodiless && !typed && upload && !upload->contentType.empty()) {
        transfer->headerText.push_back("Content-Type");
        transfer->headerText.push_back(upload->contentType);
    }
    // Pointers are taken only once headerText has stopped growing: a push_back may move the
    // strings and leave earlier pointers dangling. Two headers give four pointers and then the
    // null that ends the list.
    for (const std::string& text : transfer->headerText) {
        transfer->headerPointers.push_back(text.c_str());
    }
    transfer->headerPointers.push_back(nullptr);
    attr.requestHeaders = transfer->headerPointers.data();
    // The body is lent, not copied: the request owns it, refuses changes after Send, and in
    // Dispose closes the fetch before it frees the upload.
    if (!bodiless && upload) {
        attr.requestData = upload->data.data();
        attr.requestDataSize = upload->data.size();
    }
    _inFlight.reserve(_inFlight.size() + 1);
    transfer->fetch = emscripten_fetch(&attr, request._url.c_str());
    if (!transfer->fetch) {
        throw Exception("The web request could not be started");
    }
    request._transfer = std::move(transfer);
    _inFlight.push_back(&request);
}

// The request must be in the list, as erasing the end iterator is undefined. The fetch itself goes
// on until the transfer is destroyed.
void WebClient::Withdraw(WebRequest& request) {
    _inFlight.erase(std::find(_inFlight.begin(), _inFlight.end(), &request));
}

void WebClient::Poll() {
    // One at a time from the front: a completion may send or dispose others.
    for (size_t i = 0; i < _inFlight.size();) {
        WebRequest* request = _inFlight[i];
        Detail::WebTransfer& transfer = *request->_transfer;
        if (!transfer.finished) {
            ++i;
            continue;
        }
        if (request->_download) {
            request->_download->data = std::move(transfer.body);
        }
        // Taken out before the handlers run, as they may dispose the request and free the transfer
        // with it.
        const int64_t code = transfer.code;
        std::string error = std::move(transfer.error);
        Withdraw(*request);
        const auto state = request->Finish(code, std::move(error));
        state->completed.Raise();
        // Handlers may have changed the list, so the scan starts over. With A waiting and B and C
        // arrived, B completes at index 1, the list becomes A, C, and the second scan completes C.
        i = 0;
    }
}

void WebClient::WaitForTraffic(int32_t /*maxMilliseconds*/) {
    // Answers come between frames in the browser; nothing here can wait.
}

}  // namespace Engine
