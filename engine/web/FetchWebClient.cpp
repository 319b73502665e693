// The transport of the web requests in the browser: the page's own fetch.
// Its answers arrive between frames; a poll completes those that arrived,
// as the desktop's transport does. Redirects are the fetch's to follow only
// where it keeps the request as it was: a request with a body is sent with
// redirects refused, since the browser would send it on as a GET without it
// (and hides where a refused redirect pointed).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"

// clang-format off
EM_JS(void, bw_fetch_start, (int id, const char* verb, const char* url, const char* headers,
                             const char* body, int bodyLength, int hasBody, int timeout,
                             int follow, double limit), {
    const transfers = Module.bwTransfers || (Module.bwTransfers = {});
    const entry = { done: false, code: 0, error: "", body: new Uint8Array(0), headers: "",
                    controller: new AbortController(), why: "" };
    transfers[id] = entry;
    const lines = UTF8ToString(headers).split("\n").filter((l) => l.length > 0);
    const sent = new Headers();
    for (const line of lines) {
        // Only the first colon splits, so X-Time:10:30 gives the value 10:30. A name given twice
        // keeps its last value, as set replaces.
        const colon = line.indexOf(":");
        sent.set(line.slice(0, colon), line.slice(colon + 1));
    }
    const init = { method: UTF8ToString(verb), headers: sent, signal: entry.controller.signal,
                   redirect: follow && !hasBody ? "follow" : "manual", cache: "no-store" };
    if (hasBody) {
        // A copy, since the fetch may read the body after this call has returned and the program's
        // memory has changed.
        init.body = HEAPU8.slice(body, body + bodyLength);
    }
    const timer = timeout > 0 ? setTimeout(() => {
        entry.why = "The request timed out after " + timeout + " ms";
        entry.controller.abort();
    }, timeout) : 0;
    fetch(UTF8ToString(url), init).then(async (response) => {
        if (response.type === "opaqueredirect") {
            // Nothing is thrown here: the code is still 0 and the error text alone marks the
            // failure. The first text is for a body whose redirects were wanted, the second for a
            // request that asked not to follow them.
            entry.error = hasBody && follow
                ? "The server redirected a request with a body, which the browser would send on without it"
                : "The server answered with a redirect (the browser keeps where it points from the page)";
            return;
        }
        const parts = [];
        let length = 0;
        if (response.body) {
            const reader = response.body.getReader();
            for (;;) {
                // The timer still runs while the body is read, so the timeout covers the whole
                // answer and not just its headers.
                const { done, value } = await reader.read();
                if (done) {
                    break;
                }
                length += value.length;
                // A body of exactly the limit passes. Counting before the chunk is kept stops an
                // overlong answer without gathering it all.
                if (length > limit) {
                    // The reason is stored before the abort, because the catch prefers it to the
                    // browser's own message.
                    entry.why = "The answer's body is longer than the request's limit of " + limit + " bytes";
                    entry.controller.abort();
                    throw new Error(entry.why);
                }
                parts.push(value);
            }
        }
        const whole = new Uint8Array(length);
        let at = 0;
        for (const part of parts) {
            whole.set(part, at);
            at += part.length;
        }
        let named = "";
        response.headers.forEach((value, name) => { named += name + ":" + value + "\n"; });
        entry.body = whole;
        entry.headers = new TextEncoder().encode(named);
        entry.code = response.status;
    }).catch((failure) => {
        entry.code = 0;
        entry.error = entry.why || (failure && failure.message) || "The browser could not reach the server";
    }).finally(() => {
        clearTimeout(timer);
        if (entry.error) {
            entry.code = 0;
        }
        entry.errorBytes = new TextEncoder().encode(entry.error);
        entry.done = true;
    });
});

// An entry is marked done last, after its error bytes are encoded, so once this gives 1 its other
// fields are final. The id must still be open.
EM_JS(int, bw_fetch_done, (int id), { return Module.bwTransfers[id].done ? 1 : 0; });
EM_JS(int, bw_fetch_code, (int id), { return Module.bwTransfers[id].code; });

// What = 0 the body, 1 the error text, 2 the headers; a null target asks the length.
EM_JS(int, bw_fetch_copy, (int id, int what, char* target), {
    const entry = Module.bwTransfers[id];
    const bytes = what === 0 ? entry.body : what === 1 ? entry.errorBytes : entry.headers;
    if (target) {
        // No terminator is written; the target has to hold the length that a null call returned.
        HEAPU8.set(bytes, target);
    }
    return bytes.length;
});

// The callbacks of an aborted fetch hold the entry itself, so they still finish on it after it has
// left the table.
EM_JS(void, bw_fetch_close, (int id), {
    const entry = Module.bwTransfers[id];
    if (entry && !entry.done) {
        entry.controller.abort();
    }
    delete Module.bwTransfers[id];
});
// clang-format on

namespace Engine {

namespace Detail {

// Owns one entry of the page's table by its number. It cannot be copied, since two owners would
// close the same entry.
struct WebTransfer {
    int id = 0;

    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;
    ~WebTransfer() { bw_fetch_close(id); }  // an unfinished one is aborted
};

void WebTransferDeleter::operator()(WebTransfer* transfer) const {
    delete transfer;
}

}  // namespace Detail

namespace {

WebClient* g_client = nullptr;
int g_nextId = 1;

// Asks for the length, then fills a string of that size. Call it only once the transfer is done:
// until then the error bytes do not exist.
std::string Copied(int id, int what) {
    std::string text(static_cast<size_t>(bw_fetch_copy(id, what, nullptr)), '\0');
    if (!text.empty()) {
        bw_fetch_copy(id, what, text.data());
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> HeaderLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        }
        start = end + 1;
    }
    return headers;
}

}  // namespace

WebClient::WebClient() : _previous(g_client) {
    g_client = this;
}

// The states are kept by shared pointer, so they outlive requests that woken code may destroy. No
// request is touched after the first LetGo, and by then the current client is already the previous
// one. Clients have to end in reverse order of creation, as the previous one is restored whichever
// is current.
WebClient::~WebClient() {
    std::vector<std::shared_ptr<Detail::WebSendState>> abandoned;
    for (WebRequest* request : _inFlight) {
        request->_transfer.reset();
        request->_client = nullptr;
        request->_error = "The web client stopped before the request finished";
        abandoned.push_back(request->_state);
    }
    _inFlight.clear();
    g_client = _previous;
    for (auto& state : abandoned) {
        state->LetGo();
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
    const bool bodiless = request._verb == "GET" || request._verb == "HEAD";
    bool typed = false;
    std::string headers;
    for (const auto& [name, value] : request._headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Letter case does not matter: a header named CONTENT-TYPE also keeps the upload's own
        // type from being added.
        typed = typed || lower == "content-type";
        headers += name + ":" + value + "\n";
    }
    const WebUpload* upload = request._upload ? &*request._upload : nullptr;
    if (!bodiless && !typed && upload && !upload->contentType.empty()) {
        headers += "Content-Type:" + upload->contentType + "\n";
    }
    // A POST without an upload still has a body, of 0 bytes, and so has its redirects refused; a
    // GET with an upload sends none.
    const bool hasBody = !bodiless && (upload || request._verb == "POST");
    _inFlight.reserve(_inFlight.size() + 1);
    transfer->id = g_nextId++;
    // The page decodes the text and copies the body within this call, so these pointers need not
    // outlive it.
    bw_fetch_start(transfer->id, request._verb.c_str(), request._url.c_str(), headers.c_str(),
                   upload ? upload->data.data() : "",
                   upload ? static_cast<int>(upload->data.size()) : 0, hasBody ? 1 : 0,
                   request._timeoutMilliseconds, request._followRedirects ? 1 : 0,
                   static_cast<double>(request._bodyLimit));
    request._transfer = std::move(transfer);
    _inFlight.push_back(&request);
}

// The request must be in the list, since erasing the end position is undefined. Its transfer stays
// open.
void WebClient::Withdraw(WebRequest& request) {
    _inFlight.erase(std::find(_inFlight.begin(), _inFlight.end(), &request));
}

void WebClient::Poll() {
    // One at a time from the front: a completion may send or dispose others.
    for (size_t i = 0; i < _inFlight.size();) {
        WebRequest* request = _inFlight[i];
        const int id = request->_transfer->id;
        if (!bw_fetch_done(id)) {
            ++i;
            continue;
        }
        // A failed transfer gives an empty body, as the page stores one only after reading it
        // whole.
        if (request->_download) {
            request->_download->data = Copied(id, 0);
        }
        const int64_t code = bw_fetch_code(id);
        std::string error = Copied(id, 1);
        auto headers = HeaderLines(Copied(id, 2));
        Withdraw(*request);
        // The answer is copied out and the request is off the list before its handlers run, and
        // after Finish only the state is used. The empty argument is the redirect's location,
        // which the browser hides.
        const auto state = request->Finish(code, std::move(error), {}, std::move(headers));
        state->Complete();
        // Handlers may have changed the list, so the index is stale. Completing B in A, B, C goes
        // back to A instead of on to C.
        i = 0;
    }
}

void WebClient::WaitForTraffic(int32_t /*maxMilliseconds*/) {
    // Answers come between frames in the browser; nothing here can wait.
}

}  // namespace Engine
