#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Testing {

// A real HTTP server on the loopback address, on a free port, for as long
// as it lives (and never longer than a minute, nor for more than a few
// hundred requests). Routes:
//   /echo     200, the body "<verb>|<content-type>|<content-length>|<body>"
//             ("-" for a header that was not sent)
//   /missing  404, the body "nothing here"
//   /events   POST (and GET): kept (Events()) and answered as SetAnswer says
//             (200 unless set); /events/... is kept too, always answered 200
//   /redirect/N   any verb: the status N pointing to /echo
//   /bytes/N  200, a body of N bytes; /chunked/N the same without its length
class LocalHttpServer {
public:
    // What /events (or a path under it) was sent.
    struct Received {
        std::string body;
        std::string authorization;  // "-" when not sent
        std::string method;
        std::string path;
    };
    // How /events answers.
    struct Answer {
        Answer(int status = 200,  // NOLINT: a status alone is an answer
               std::vector<std::pair<std::string, std::string>> headers = {}, std::string body = {},
               size_t cutAfter = std::string::npos)
            : status(status),
              headers(std::move(headers)),
              body(std::move(body)),
              cutAfter(cutAfter) {}
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The body's length is announced whole, but the connection closes
        // after this many of its bytes.
        size_t cutAfter;
    };

    // On a free port, or on `port` (0 for a free one): a server back on the
    // port of one that stopped.
    explicit LocalHttpServer(int port = 0);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    int Port() const { return _port; }
    // Stops answering: the port refuses connections from now on.
    void Stop();

    std::vector<Received> Events() const;
    // The status /events answers with from now on.
    void SetAnswer(int status);
    void SetAnswer(Answer answer);

private:
    struct Running;
    std::unique_ptr<Running> _running;
    int _port = 0;
};

// A loopback port that accepts connections and never answers: what a hung
// server looks like.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string BaseUrl() const;

private:
    int _socket = -1;
    int _port = 0;
};

}  // namespace Testing
