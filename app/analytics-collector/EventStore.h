#pragma once

// Where the collector keeps events: one table, each event once by its id.
// Every statement is parameterised; nothing from a batch is ever spliced
// into SQL. Store() returns once the events are durable (committed and
// synced), so an answer of 200 means they survive a crash of the
// collector, the store or the machine.
#include <memory>
#include <stdexcept>
#include <string>

#include "app/analytics-collector/Batch.h"

namespace Collector {

// The store cannot take events now (unreachable, full, locked): the client
// should try again later. The message never holds a password.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoreResult {
    size_t stored = 0;      // new events
    size_t duplicates = 0;  // already stored (a batch sent again)
};

class EventStore {
public:
    virtual ~EventStore() = default;
    // All of the batch or none of it. Safe to call from many threads at once.
    virtual StoreResult Store(const Batch& batch, const std::string& received) = 0;
    // For the log: "SQLite file /x/events.sqlite".
    virtual std::string Describe() const = 0;
};

// The embedded store: a file, made with its table when missing.
std::unique_ptr<EventStore> OpenSqliteStore(const std::string& path);
// A PostgreSQL database by its connection string (libpq's "host=... dbname=..."
// or a postgresql:// address); the table is made when missing. `connections`
// is how many statements may run at once.
std::unique_ptr<EventStore> OpenPostgresStore(const std::string& connection, size_t connections);

// The columns, the same in both stores: the time as the device's clock said
// it (UTC, so that text order is time order), the properties as a JSON
// object, the device when the batch named it, and when the collector took it.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS events ("
    "id TEXT PRIMARY KEY, name TEXT NOT NULL, time TEXT NOT NULL, "
    "properties TEXT NOT NULL, device TEXT, received TEXT NOT NULL)";

}  // namespace Collector
