#pragma once

#include <memory>
#include <string>

namespace Testing {

// A real HTTP server on the loopback address, on a free port, for as long
// as it lives (and never longer than a minute, nor for more than a few
// hundred requests). Routes:
//   /echo     200, the body "<verb>|<content-type>|<content-length>|<body>"
//             ("-" for a header that was not sent)
//   /missing  404, the body "nothing here"
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // Stops answering: the port refuses connections from now on.
    void Stop();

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
