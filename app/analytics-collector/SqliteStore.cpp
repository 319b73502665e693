// The embedded store. One connection, written by one thread at a time (SQLite
// takes one writer anyway); in write-ahead-log mode with full sync, a commit
// is on disk when it returns, and readers (the report) never block it.
#include <sqlite3.h>

#include <fmt/format.h>

#include <mutex>

#include "app/analytics-collector/EventStore.h"

namespace Collector {

namespace {

// Keeps events in one SQLite file, each id once: a batch goes in whole or not at all, and an id
// already in the table counts as a duplicate. The constructor creates the table before preparing
// the insert, which names its columns. Store reuses that one statement for every event under a
// mutex, because its bindings and the connection's change count are shared between calls.
class SqliteStore final : public EventStore {
public:
    explicit SqliteStore(std::string path) : _path(std::move(path)) {
        if (sqlite3_open_v2(_path.c_str(), &_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // The message is copied before the close, since it belongs to the handle; a failed
            // open usually still leaves one to close.
            const std::string why = _db ? sqlite3_errmsg(_db) : "out of memory";
            sqlite3_close(_db);
            throw StoreUnavailable(
                fmt::format("the SQLite file {} cannot be opened: {}", _path, why));
        }
        try {
            sqlite3_busy_timeout(_db, 5000);
            Execute("PRAGMA journal_mode=WAL");
            Execute("PRAGMA synchronous=FULL");
            Execute(kCreateTable);
            if (sqlite3_prepare_v2(
                    _db,
                    "INSERT INTO events (id, name, time, properties, device, received) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id) DO NOTHING",
                    -1, &_insert, nullptr) != SQLITE_OK) {
                Fail("the insert cannot be prepared");
            }
        } catch (...) {
            // The destructor does not run for a constructor that throws. There is no statement to
            // finalize: preparing it is the last step, and a failure there leaves _insert null.
            sqlite3_close(_db);
            throw;
        }
    }

    ~SqliteStore() override {
        sqlite3_finalize(_insert);
        sqlite3_close(_db);
    }

    StoreResult Store(const Batch& batch, const std::string& received) override {
        std::lock_guard<std::mutex> lock(_mutex);
        StoreResult result;
        // Takes the write lock up front, so waiting for another writer (up to the 5000 ms set
        // above) happens here. It stands outside the try because a failed BEGIN leaves nothing to
        // roll back.
        Execute("BEGIN IMMEDIATE");
        try {
            for (const Event& event : batch.events) {
                sqlite3_reset(_insert);
                Bind(1, event.id);
                Bind(2, event.name);
                Bind(3, event.time);
                Bind(4, event.properties);
                if (event.device) {
                    Bind(5, *event.device);
                } else {
                    // Bindings survive sqlite3_reset: without this, an event with no device would
                    // be stored with the previous event's.
                    sqlite3_bind_null(_insert, 5);
                }
                Bind(6, received);
                if (sqlite3_step(_insert) != SQLITE_DONE) {
                    Fail("an event cannot be stored");
                }
                (sqlite3_changes(_db) == 1 ? result.stored : result.duplicates) += 1;
            }
            Execute("COMMIT");
        } catch (...) {
            // Fail has already copied SQLite's message into the exception, so the reset and the
            // rollback cannot replace it.
            sqlite3_reset(_insert);
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        result.duplicates += batch.repeated;
        return result;
    }

    std::string Describe() const override { return "SQLite file " + _path; }

private:
    [[noreturn]] void Fail(const char* what) {
        throw StoreUnavailable(
            fmt::format("SQLite file {}: {}: {}", _path, what, sqlite3_errmsg(_db)));
    }

    void Execute(const char* sql) {
        if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Fail(sql);
        }
    }

    void Bind(int index, const std::string& text) {
        if (sqlite3_bind_text(_insert, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            Fail("a value cannot be bound");
        }
    }

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    std::mutex _mutex;
};

}  // namespace

std::unique_ptr<EventStore> OpenSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

}  // namespace Collector
