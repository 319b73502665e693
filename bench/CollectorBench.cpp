// The analytics collector's intake: events per second stored durably from
// 8 clients at once, each posting batches of 50 over loopback, into the
// SQLite file and into a PostgreSQL database (a throwaway cluster of the
// benchmark's own, with the server's default durability: fsync on).
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/analytics-collector/Collector.h"
#include "bench/Brief.h"
#include "tests/support/PostgresCluster.h"

namespace {

constexpr int kClients = 8;
constexpr int kBatch = 50;
// The server accepts this key and each client sends it as its bearer token, so both sides must use
// the same constant.
constexpr const char* kKey = "bench-key-0123456789abcdef";

// A collector serving on a thread of its own for one benchmark run. The thread holds `this`, so
// the object has to stay where it was built, which is why it lives behind a unique_ptr.
struct Running {
    std::unique_ptr<Collector::Server> server;
    std::thread thread;
    std::filesystem::path folder;
    int port = 0;

    Running(std::unique_ptr<Collector::EventStore> store, std::filesystem::path own)
        : folder(std::move(own)) {
        Collector::Settings settings;
        // Port 0 lets the system pick a free port; Bind returns the one it got, and the clients
        // read it from `port`.
        settings.port = 0;
        settings.threads = kClients;
        settings.quiet = true;
        server = std::make_unique<Collector::Server>(settings, Collector::Keys({kKey}),
                                                     std::move(store));
        port = server->Bind();
        // Started last, when `server` and `port` are set, since Run uses the first and the clients
        // need the second.
        thread = std::thread([this] { server->Run(); });
    }
    ~Running() {
        // The order matters: Stop ends Run so that the join can return, and the server goes before
        // the folder, because the SQLite store handed to it keeps its file there.
        server->Stop();
        thread.join();
        server.reset();
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }
};

std::unique_ptr<Running> g_running;
// Shared by all client threads and not reset between runs, so no two batches of this process carry
// the same number.
std::atomic<uint64_t> g_batches{0};

// The body of one post. Batch 1 has ids from 0000000000000001-0000 to 0000000000000001-0049, and
// its steps go 1 to 7 and round again (event 6 has step 7, event 7 step 1).
std::string Batch(uint64_t number) {
    std::string body = R"({"sent":"2027-01-03T05:43:42.000Z","events":[)";
    for (int i = 0; i < kBatch; ++i) {
        body += fmt::format(R"({}{{"name":"tutorial_step_completed","properties":{{"step":{}}},)"
                            R"("id":"{:016x}-{:04}","time":"2027-01-03T05:43:41.123Z"}})",
                            i ? "," : "", i % 7 + 1, number, i);
    }
    return body + "]}";
}

void StartSqlite(const benchmark::State&) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("bramblewick-collector-bench-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so the database starts empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    g_running = std::make_unique<Running>(
        Collector::OpenSqliteStore((folder / "events.sqlite").string()), folder);
}

void StartPostgres(const benchmark::State&) {
    const std::string where = Testing::PostgresCluster::Shared().NewDatabase();
    // The empty path tells Running that there is no folder to delete.
    g_running = std::make_unique<Running>(Collector::OpenPostgresStore(where, kClients),
                                          std::filesystem::path());
}

void Stop(const benchmark::State&) {
    g_running.reset();
}

// Each benchmark thread is one client: a new connection and a batch of 50
// new events an iteration, timed until the collector answers 200.
void EventsPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string body = Batch(++g_batches);
        httplib::Client client("127.0.0.1", g_running->port);
        state.ResumeTiming();
        auto answer = client.Post("/events", {{"Authorization", std::string("Bearer ") + kKey}},
                                  body, "application/json");
        // An answer that is false means the request itself failed, so it is tested before its
        // status is read.
        if (!answer || answer->status != 200) {
            state.SkipWithError("a batch was not stored");
            break;
        }
    }
    // Counted per thread; the library adds the threads up, so the rate is that of all clients
    // together.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(EventsPerSecond)
    ->Name("CollectorEvents/SQLite/8clients/batch50")
    ->Setup(StartSqlite)
    ->Teardown(Stop)
    ->Threads(kClients)
    ->UseRealTime()
    ->MinTime(Bench::Brief() ? 0.001 : 2.0);
BENCHMARK(EventsPerSecond)
    ->Name("CollectorEvents/PostgreSQL/8clients/batch50")
    ->Setup(StartPostgres)
    ->Teardown(Stop)
    ->Threads(kClients)
    ->UseRealTime()
    ->MinTime(Bench::Brief() ? 0.001 : 2.0);
