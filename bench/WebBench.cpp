// The per-frame polling of web requests in flight, against the same poll
// with nothing in flight. Counts libcurl's own allocations as well as ours.
// And the longest poll while a large body arrives, against a small one.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/SilentPort.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"
#include "tests/support/AllocationCounter.h"

namespace {

std::atomic<uint64_t> g_transportAllocations{0};

void* CountedMalloc(size_t size) {
    ++g_transportAllocations;
    return std::malloc(size);
}
void* CountedRealloc(void* p, size_t size) {
    ++g_transportAllocations;
    return std::realloc(p, size);
}
char* CountedStrdup(const char* text) {
    ++g_transportAllocations;
    return ::strdup(text);
}
void* CountedCalloc(size_t count, size_t size) {
    ++g_transportAllocations;
    return std::calloc(count, size);
}

// Before the engine's first request, so that libcurl allocates through these.
void CountTransportAllocations() {
    static const bool counted =
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, &CountedMalloc, &std::free, &CountedRealloc,
                             &CountedStrdup, &CountedCalloc) == CURLE_OK;
    benchmark::DoNotOptimize(counted);
}

uint64_t AllAllocations() {
    return Bench::AllocationCount() + g_transportAllocations.load();
}

void BM_WebPoll(benchmark::State& state) {
    CountTransportAllocations();
    Bench::SilentPort port;
    Engine::WebClient client;
    std::vector<std::unique_ptr<Engine::WebRequest>> requests;
    for (int64_t i = 0; i < state.range(0); ++i) {
        requests.push_back(std::make_unique<Engine::WebRequest>(port.Url(), "POST"));
        requests.back()->SetUpload({"{\"frame\":1}", "application/json"});
        requests.back()->SetDownload({});
        requests.back()->SetTimeout(0);
        requests.back()->Send();
    }
    // Connected and the requests written: from here on each poll only looks.
    for (int i = 0; i < 50; ++i) {
        client.WaitForTraffic(2);
        client.Poll();
    }
    const uint64_t before = AllAllocations();
    for (auto _ : state) {
        client.Poll();
    }
    const uint64_t allocations = AllAllocations() - before;
    state.counters["in_flight"] = static_cast<double>(client.InFlightCount());
    state.counters["allocs_per_poll"] = benchmark::Counter(static_cast<double>(allocations) /
                                                           static_cast<double>(state.iterations()));
}
// 0 in flight is the baseline: the poll every frame pays anyway.
BENCHMARK(BM_WebPoll)->Arg(0)->Arg(1)->Arg(16);

// A loopback server that answers each connection with a body of the given
// size as fast as the socket takes it, with its length announced or not.
class BodyServer {
public:
    BodyServer(size_t bytes, bool announced) : _bytes(bytes), _announced(announced) {
        _serving = std::thread([this] { Serve(); });
    }
    ~BodyServer() {
        ::shutdown(_port.Socket(), SHUT_RDWR);
        _serving.join();
    }
    BodyServer(const BodyServer&) = delete;
    BodyServer& operator=(const BodyServer&) = delete;
    const std::string& Url() const { return _port.Url(); }

private:
    void Serve() {
        const std::string piece(64 << 10, 'b');
        for (;;) {
            const int connection = ::accept(_port.Socket(), nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<size_t>(n));
            }
            const std::string head =
                "HTTP/1.1 200 OK\r\nConnection: close\r\n" +
                (_announced ? "Content-Length: " + std::to_string(_bytes) + "\r\n" : "") + "\r\n";
            bool open = ::send(connection, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            for (size_t sent = 0; open && sent < _bytes;) {
                const size_t n = std::min(piece.size(), _bytes - sent);
                const ssize_t written = ::send(connection, piece.data(), n, MSG_NOSIGNAL);
                open = written > 0;
                sent += open ? static_cast<size_t>(written) : 0;
            }
            ::close(connection);
        }
    }

    Bench::SilentPort _port;
    size_t _bytes;
    bool _announced;
    std::thread _serving;
};

// Each iteration downloads the whole body through per-frame polls; its time
// is the longest of those polls, the frame a player would feel.
void BM_WebLongestPollWhileABodyArrives(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    const bool announced = state.range(1) != 0;
    BodyServer server(bytes, announced);
    Engine::WebClient client;
    double longest = 0.0;
    int64_t polls = 0;
    for (auto _ : state) {
        Engine::WebRequest request(server.Url(), "GET");
        request.SetDownload({});
        request.SetBodyLimit(64u << 20);
        request.SetTimeout(0);
        request.Send();
        double worst = 0.0;
        while (!request.IsDone()) {
            client.WaitForTraffic(1);
            const auto start = std::chrono::steady_clock::now();
            client.Poll();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            worst = std::max(worst, took.count());
            ++polls;
        }
        if (request.ResponseCode() != 200 || request.Download()->Text().size() != bytes) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
        longest = std::max(longest, worst);
        state.SetIterationTime(worst);
    }
    state.counters["longest_poll_ms"] = longest * 1000.0;
    state.counters["polls_per_body"] =
        static_cast<double>(polls) / static_cast<double>(state.iterations());
}
// 1 KiB is the baseline; 50 MB with its length announced, and without.
BENCHMARK(BM_WebLongestPollWhileABodyArrives)
    ->Args({1 << 10, 1})
    ->Args({50'000'000, 1})
    ->Args({50'000'000, 0})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
