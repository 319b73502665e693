#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Testing {

// A real HTTP server on the loopback address, on a free port, for as long
// as it lives (and never longer than a minute, nor for more than a few
// hundred requests). Routes:
//   /echo     200, the body "<verb>|<content-type>|<content-length>|<body>"
//             ("-" for a header that was not sent)
//   /missing  404, the body "nothing here"
//   /events   POST: kept (Received()) and answered with Answer() (200 unless set)
class LocalHttpServer {
public:
    // What /events was sent.
    struct Received {
        std::string body;
        std::string authorization;  // "-" when not sent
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
