// The PostgreSQL store: a few connections, each taken by one request at a
// time. A batch is one INSERT of all its events (one round trip, atomic by
// itself), committed with synchronous commit, so the answer waits for the
// server's disk. A lost connection is made again at the next batch; until
// the server is back, batches are refused as "try again later".
#include <libpq-fe.h>

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/analytics-collector/EventStore.h"

namespace Collector {

namespace {

constexpr int kColumns = 6;

class PostgresStore final : public EventStore {
public:
    PostgresStore(std::string connection, size_t connections) : _connection(std::move(connection)) {
        _describe = DescribeConnection(_connection);
        _free.resize(connections == 0 ? 1 : connections, nullptr);
        // The first connection makes the table, and tells at once whether
        // the server can be reached.
        PGconn* first = Connect();
        _free[0] = first;
    }

    ~PostgresStore() override {
        for (PGconn* connection : _free) {
            if (connection) {
                PQfinish(connection);
            }
        }
    }

    StoreResult Store(const Batch& batch, const std::string& received) override {
        StoreResult result;
        result.duplicates = batch.repeated;
        if (batch.events.empty()) {
            return result;
        }
        std::string sql =
            "INSERT INTO events (id, name, time, properties, device, received) VALUES ";
        std::vector<const char*> values;
        values.reserve(batch.events.size() * kColumns);
        for (size_t i = 0; i < batch.events.size(); ++i) {
            const Event& event = batch.events[i];
            const size_t n = i * kColumns;
            sql += fmt::format("{}(${},${},${},${},${},${})", i == 0 ? "" : ",", n + 1, n + 2,
                               n + 3, n + 4, n + 5, n + 6);
            values.push_back(event.id.c_str());
            values.push_back(event.name.c_str());
            values.push_back(event.time.c_str());
            values.push_back(event.properties.c_str());
            values.push_back(event.device ? event.device->c_str() : nullptr);
            values.push_back(received.c_str());
        }
        sql += " ON CONFLICT (id) DO NOTHING";

        // A connection the server dropped (it restarted) shows only when used:
        // the batch then goes once more on a new one.
        for (int attempt = 0;; ++attempt) {
            PGconn* connection = Take();
            PGresult* answer =
                PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0);
            const bool done = PQresultStatus(answer) == PGRES_COMMAND_OK;
            const std::string why = done ? "" : Trim(PQresultErrorMessage(answer));
            const size_t inserted = done ? std::stoul(PQcmdTuples(answer)) : 0;
            PQclear(answer);
            const bool broken = PQstatus(connection) != CONNECTION_OK;
            Give(connection);
            if (done) {
                result.stored = inserted;
                result.duplicates += batch.events.size() - inserted;
                return result;
            }
            if (!broken || attempt > 0) {
                throw StoreUnavailable(
                    fmt::format("{}: the batch was not stored: {}", _describe, why));
            }
        }
    }

    std::string Describe() const override { return _describe; }

private:
    static std::string Trim(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
    }

    // The database and server, never the password.
    static std::string DescribeConnection(const std::string& connection) {
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
        if (!options) {
            const std::string why = error ? Trim(error) : "out of memory";
            PQfreemem(error);
            throw StoreUnavailable("the PostgreSQL connection string cannot be read: " + why);
        }
        std::string database = "(default)", host = "(default)", port;
        for (PQconninfoOption* option = options; option->keyword; ++option) {
            if (!option->val) {
                continue;
            }
            const std::string keyword = option->keyword;
            if (keyword == "dbname") {
                database = option->val;
            } else if (keyword == "host") {
                host = option->val;
            } else if (keyword == "port") {
                port = option->val;
            }
        }
        PQconninfoFree(options);
        return fmt::format("PostgreSQL database {} on {}{}", database, host,
                           port.empty() ? "" : ":" + port);
    }

    PGconn* Connect() {
        PGconn* connection = PQconnectdb(_connection.c_str());
        if (PQstatus(connection) != CONNECTION_OK) {
            const std::string why = Trim(PQerrorMessage(connection));
            PQfinish(connection);
            throw StoreUnavailable(fmt::format("{} cannot be reached: {}", _describe, why));
        }
        // Each commit waits for the server's disk, whatever the server's default.
        for (const char* sql : {"SET synchronous_commit = on", "SET client_encoding = 'UTF8'",
                                "SET client_min_messages = warning", kCreateTable}) {
            PGresult* result = PQexec(connection, sql);
            const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
            const std::string why = done ? "" : Trim(PQresultErrorMessage(result));
            PQclear(result);
            // Two collectors making the table at once: the loser finds it made.
            if (!done && sql != kCreateTable) {
                PQfinish(connection);
                throw StoreUnavailable(fmt::format("{}: {}: {}", _describe, sql, why));
            }
        }
        return connection;
    }

    // A connection that works, made again when it broke; throws when the
    // server cannot be reached.
    PGconn* Take() {
        PGconn* connection = nullptr;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _available.wait(lock, [this] { return _taken < _free.size(); });
            ++_taken;
            for (PGconn*& slot : _free) {
                if (slot && !connection) {
                    connection = slot;
                    slot = nullptr;
                }
            }
        }
        if (connection && PQstatus(connection) == CONNECTION_OK) {
            return connection;
        }
        if (connection) {
            PQfinish(connection);
        }
        try {
            return Connect();
        } catch (...) {
            Give(nullptr);
            throw;
        }
    }

    void Give(PGconn* connection) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_taken;
            if (connection) {
                for (PGconn*& slot : _free) {
                    if (!slot) {
                        slot = connection;
                        connection = nullptr;
                        break;
                    }
                }
            }
        }
        if (connection) {
            PQfinish(connection);
        }
        _available.notify_one();
    }

    std::string _connection;
    std::string _describe;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<PGconn*> _free;  // idle connections; null slots are not made yet
    size_t _taken = 0;
};

}  // namespace

std::unique_ptr<EventStore> OpenPostgresStore(const std::string& connection, size_t connections) {
    return std::make_unique<PostgresStore>(connection, connections);
}

}  // namespace Collector
