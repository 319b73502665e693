// The transport of the web requests: libcurl's multi interface, driven by
// polls and never waiting inside a frame. The only file that speaks to
// libcurl, so that a browser build can carry requests another way.
#include "engine/web/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace Detail {

struct WebTransfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    std::string* body = nullptr;  // the request's download part, if it has one
    size_t bodyLimit = 0;
    size_t bodyBytes = 0;
    bool sized = false;  // the body's room taken from its announced length
    bool overLimit = false;
    size_t thisPoll = 0;  // bytes taken in the present poll
    bool paused = false;
    // The last answer's headers: a redirect followed starts them again.
    std::vector<std::pair<std::string, std::string>> answerHeaders;

    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;
    ~WebTransfer() {
        if (easy) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }
};

void WebTransferDeleter::operator()(WebTransfer* transfer) const {
    delete transfer;
}

}  // namespace Detail

namespace {

WebClient* g_client = nullptr;

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

// Once for the process; libcurl's global state stays until exit.
void EnsureTransport() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) {
        throw Exception("The web transport could not start");
    }
}

// What one poll takes of a body, so that a large one spreads over frames.
constexpr size_t kBytesPerPoll = 512u << 10;
constexpr size_t kMostReservedUnannounced = 64u << 20;

size_t KeepBody(char* data, size_t size, size_t count, void* userData) {
    auto& transfer = *static_cast<Detail::WebTransfer*>(userData);
    const size_t bytes = size * count;
    if (!transfer.body) {
        return bytes;  // dropped as it comes: nothing to limit
    }
    if (bytes > transfer.bodyLimit - transfer.bodyBytes) {
        transfer.overLimit = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (transfer.thisPoll >= kBytesPerPoll) {
        // The rest waits for the next frame; libcurl keeps this piece.
        transfer.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer.thisPoll += bytes;
    transfer.bodyBytes += bytes;
    if (!transfer.sized) {
        // Room for the whole announced body at once: growing a large body
        // step by step would copy it over and over inside single frames.
        transfer.sized = true;
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // Without one, room up to a moderate limit: untouched, it costs
        // address space only.
        const size_t room = length > 0 ? static_cast<size_t>(length)
                                       : std::min(transfer.bodyLimit, kMostReservedUnannounced);
        transfer.body->reserve(std::min(room, transfer.bodyLimit));
    }
    transfer.body->append(data, bytes);
    return bytes;
}

std::string_view Trimmed(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

size_t KeepHeader(char* data, size_t size, size_t count, void* userData) {
    auto& transfer = *static_cast<Detail::WebTransfer*>(userData);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        transfer.answerHeaders.clear();
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        transfer.answerHeaders.emplace_back(std::string(Trimmed(line.substr(0, colon))),
                                            std::string(Trimmed(line.substr(colon + 1))));
    }
    return size * count;
}

bool IsNamed(const std::string& name, const char* wanted) {
    const std::string_view other(wanted);
    return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

void Append(curl_slist*& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) {
        throw Exception("The web request's headers could not be kept");
    }
    list = grown;
}

}  // namespace

WebClient::WebClient() : _previous(g_client) {
    g_client = this;
}

WebClient::~WebClient() {
    std::vector<std::shared_ptr<Detail::WebSendState>> abandoned;
    for (WebRequest* request : _inFlight) {
        curl_multi_remove_handle(Multi(_multi), request->_transfer->easy);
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
    if (_multi) {
        curl_multi_cleanup(Multi(_multi));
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
    EnsureTransport();
    if (!_multi) {
        _multi = curl_multi_init();
        if (!_multi) {
            throw Exception("The web transport could not start");
        }
    }
    std::unique_ptr<Detail::WebTransfer, Detail::WebTransferDeleter> transfer(
        new Detail::WebTransfer());
    CURL* easy = curl_easy_init();
    if (!easy) {
        throw Exception("The web request could not be prepared");
    }
    transfer->easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, request._url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Plain web traffic only, redirects included, and certificates checked.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request._followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(WebRequest::kMostRedirects));
    // A POST stays a POST with its body on 301 and 302 (307 and 308 keep it
    // anyway); only a 303 turns it into a GET.
    curl_easy_setopt(easy, CURLOPT_POSTREDIR,
                     static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request._timeoutMilliseconds > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request._timeoutMilliseconds));
    }
    transfer->body = request._download ? &request._download->data : nullptr;
    transfer->bodyLimit = request._bodyLimit;
    if (transfer->body && request._bodyLimit > 0) {
        // An announced length past the limit is refused before any of it comes.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(std::min<size_t>(
                             request._bodyLimit, std::numeric_limits<curl_off_t>::max())));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &KeepBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &KeepHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());

    const std::string& verb = request._verb;
    const bool bodiless = verb == "GET" || verb == "HEAD";
    if (verb == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (verb == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    const WebUpload* upload = request._upload ? &*request._upload : nullptr;
    if (!bodiless && (upload || verb == "POST")) {
        // Without a body of its own a POST sends an empty one, never stdin.
        static const char empty[] = "";
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(upload ? upload->data.size() : 0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, upload ? upload->data.data() : empty);
    }

    bool typed = false;
    for (const auto& [name, value] : request._headers) {
        typed = typed || IsNamed(name, "content-type");
        // "Name;" is how an empty header is written.
        Append(transfer->headers, value.empty() ? name + ";" : name + ": " + value);
    }
    if (!bodiless && !typed) {
        // The body's own type, or none rather than a form's.
        const bool known = upload && !upload->contentType.empty();
        Append(transfer->headers, known ? "Content-Type: " + upload->contentType : "Content-Type:");
    }
    Append(transfer->headers, "Expect:");  // no pause for a go-ahead before the body
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    _inFlight.reserve(_inFlight.size() + 1);
    if (curl_multi_add_handle(Multi(_multi), easy) != CURLM_OK) {
        throw Exception("The web request could not be started");
    }
    request._transfer = std::move(transfer);
    _inFlight.push_back(&request);
}

void WebClient::Withdraw(WebRequest& request) {
    curl_multi_remove_handle(Multi(_multi), request._transfer->easy);
    _inFlight.erase(std::find(_inFlight.begin(), _inFlight.end(), &request));
}

void WebClient::Poll() {
    if (_inFlight.empty()) {
        return;
    }
    for (WebRequest* request : _inFlight) {
        Detail::WebTransfer& transfer = *request->_transfer;
        transfer.thisPoll = 0;
        if (transfer.paused) {
            transfer.paused = false;
            curl_easy_pause(transfer.easy, CURLPAUSE_CONT);
        }
    }
    int running = 0;
    curl_multi_perform(Multi(_multi), &running);
    int left = 0;
    // Read one message at a time: a completion may send or dispose others.
    while (CURLMsg* message = curl_multi_info_read(Multi(_multi), &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        WebRequest* request = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        Detail::WebTransfer& transfer = *request->_transfer;
        std::string error;
        if (transfer.overLimit || (result == CURLE_FILESIZE_EXCEEDED && transfer.body)) {
            error = "The answer's body is longer than the request's limit of " +
                    std::to_string(transfer.bodyLimit) + " bytes";
        } else if (result != CURLE_OK) {
            error = transfer.error[0] ? transfer.error : curl_easy_strerror(result);
        }
        std::string location;
        if (const char* url = nullptr;
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &url) == CURLE_OK && url) {
            location = url;
        }
        if (transfer.overLimit && transfer.body) {
            std::string().swap(*transfer.body);  // what came of it is no use, and large
        }
        Withdraw(*request);
        const auto state = request->Finish(code, std::move(error), std::move(location),
                                           std::move(transfer.answerHeaders));
        state->Complete();
    }
}

void WebClient::WaitForTraffic(int32_t maxMilliseconds) {
    if (_inFlight.empty() || maxMilliseconds <= 0) {
        return;
    }
    int ready = 0;
    curl_multi_poll(Multi(_multi), nullptr, 0, maxMilliseconds, &ready);
}

}  // namespace Engine
