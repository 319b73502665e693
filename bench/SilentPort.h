#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace Bench {

// A loopback port that takes connections and never answers: requests sent
// to it stay in flight for as long as a benchmark runs.
class SilentPort {
public:
    explicit SilentPort(const std::string& path = "/") {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t length = sizeof(address);
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(_socket, 128);
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + path;
    }
    ~SilentPort() { ::close(_socket); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    const std::string& Url() const { return _url; }
    // The listening socket, for a server that does answer.
    int Socket() const { return _socket; }

private:
    int _socket = -1;
    std::string _url;
};

}  // namespace Bench
