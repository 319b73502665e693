// The analytics collector: its batch reader and key check, then the real
// server on loopback over each store (an SQLite file, and a PostgreSQL
// database on the program's own throwaway cluster).
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/analytics-collector/Batch.h"
#include "app/analytics-collector/Collector.h"
#include "app/analytics-collector/EventStore.h"
#include "app/analytics-collector/Keys.h"
#include "engine/core/Exceptions.h"
#include "engine/serialization/Json.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Collector::Batch;
using Collector::BatchFault;

// Both keys go to each RunningCollector, so a test may post with either. An event stored under one
// key still counts as a duplicate when it comes under the other.
constexpr const char* kKey = "test-key-0123456789abcdef";
constexpr const char* kOtherKey = "second-key-0123456789abcd";

// The id, name and time go between quotes as they stand, so the caller escapes them for JSON;
// properties goes in bare and has to be JSON itself. Doubled braces are how fmt writes a single
// one.
std::string EventJson(const std::string& id, const std::string& name = "tutorial_started",
                      const std::string& properties = "{}",
                      const std::string& time = "2027-01-03T05:43:41.123Z") {
    return fmt::format(R"({{"name":"{}","properties":{},"id":"{}","time":"{}"}})", name, properties,
                       id, time);
}

// The events are joined unchecked, so a test can pass "7" as an event. The text opens with a brace
// directly followed by a field, which the report test relies on when it puts a device in front.
std::string BatchJson(const std::vector<std::string>& events) {
    std::string body = R"({"sent":"2027-01-03T05:43:42.000Z","events":[)";
    for (size_t i = 0; i < events.size(); ++i) {
        body += (i ? "," : "") + events[i];
    }
    return body + "]}";
}

// ---- the batch reader ----

TEST(CollectorBatch, ReadsTheClientsBatchAndKeepsEachIdOnce) {
    const auto read = Collector::ReadBatch(BatchJson({
        EventJson("a", "session_start", R"({"session_count":0,"custom_id":"device-1"})"),
        EventJson("b", "tutorial_step_completed", R"({"step":1})"),
        EventJson("a", "session_start"),  // the same id again: kept once
    }));
    // The streamed message is evaluated only when the assertion fails, which is just when the
    // variant holds a BatchFault; otherwise std::get would throw.
    ASSERT_TRUE(std::holds_alternative<Batch>(read)) << std::get<BatchFault>(read).message;
    const Batch& batch = std::get<Batch>(read);
    ASSERT_EQ(batch.events.size(), 2u);
    EXPECT_EQ(batch.repeated, 1u);
    EXPECT_EQ(batch.events[0].properties, R"({"session_count":0,"custom_id":"device-1"})");
    EXPECT_EQ(batch.events[1].name, "tutorial_step_completed");
    // One batch is one device's: its session_start names the device of all.
    EXPECT_EQ(batch.events[1].device, "device-1");
}

TEST(CollectorBatch, ANamedDeviceAndUnknownFieldsAreTaken) {
    const auto read = Collector::ReadBatch(
        R"({"sent":"2027-01-03T05:43:42Z","device":"d-9","future":[1],"events":[)" +
        EventJson("x") + "]}");
    ASSERT_TRUE(std::holds_alternative<Batch>(read));
    EXPECT_EQ(std::get<Batch>(read).events.at(0).device, "d-9");
    // With neither a device field nor a session_start carrying a custom_id, the event's device
    // stays empty instead of becoming an empty string.
    const auto none = Collector::ReadBatch(BatchJson({EventJson("y")}));
    EXPECT_FALSE(std::get<Batch>(none).events.at(0).device.has_value());
}

TEST(CollectorBatch, RefusesAMalformedBatchNamingTheField) {
    const std::string good = EventJson("ok");
    // One character past the limit, the shortest text that must be refused.
    const std::string longText(Collector::kMaxTextLength + 1, 'x');
    std::string many = "[";
    // The loop runs up to and including the limit, so it makes one event too many. The ids differ,
    // so dropping repeats cannot bring the count back under it.
    for (size_t i = 0; i <= Collector::kMaxEventsPerBatch; ++i) {
        many += (i ? "," : "") + EventJson("e" + std::to_string(i));
    }
    many += "]";
    // Each pair is a body and the field its fault must name. Indices count from zero: a good event
    // followed by 7 puts the fault at events[1]. The refused times are a 29 February in 2027,
    // which is no leap year, an hour of 24, a point with no digits after it, and a space in place
    // of the T.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "body"},
        {"not json", "body"},
        {"[1,2]", "body"},
        {R"({"events":[]} trailing)", "body"},
        {"{\"events\":[],\"x\":\"\xff\"}", "body"},               // not UTF-8
        {"{\"events\":[],\"x\":\"\xc0\xaf\"}", "body"},           // an overlong form
        {R"({"events":[{"a":[[[[[[[[[[1]]]]]]]]]]}]})", "body"},  // too deep
        {"\xef\xbb\xbf{\"events\":[]}", "body"},                  // a byte-order mark
        {"{\"events\":[],\"x\":\"\\\x1b[2J\"}", "body"},          // an escape the log would run
        {R"({"sent":"2027-01-03T05:43:42Z"})", "events"},
        {R"({"events":{}})", "events"},
        {R"({"events":)" + many + "}", "events"},
        {R"({"sent":5,"events":[]})", "sent"},
        {R"({"sent":"yesterday","events":[]})", "sent"},
        {R"({"device":"","events":[]})", "device"},
        {BatchJson({good, "7"}), "events[1]"},
        {BatchJson({good, R"({"name":"x","time":"2027-01-03T05:43:41Z"})"}), "events[1].id"},
        {BatchJson({R"({"name":"x","id":"","time":"2027-01-03T05:43:41Z"})"}), "events[0].id"},
        {BatchJson({R"({"name":"x","id":7,"time":"2027-01-03T05:43:41Z"})"}), "events[0].id"},
        {BatchJson({R"({"name":"x","id":"a\u0000b","time":"2027-01-03T05:43:41Z"})"}),
         "events[0].id"},
        {BatchJson({EventJson(longText)}), "events[0].id"},
        {BatchJson({R"({"id":"a","time":"2027-01-03T05:43:41Z"})"}), "events[0].name"},
        {BatchJson({R"({"id":"a","name":"x"})"}), "events[0].time"},
        {BatchJson({EventJson("a", "x", "{}", "2027-02-29T05:43:41Z")}), "events[0].time"},
        {BatchJson({EventJson("a", "x", "{}", "2027-01-03T24:00:00Z")}), "events[0].time"},
        {BatchJson({EventJson("a", "x", "{}", "2027-01-03T05:43:41.Z")}), "events[0].time"},
        {BatchJson({EventJson("a", "x", "{}", "2027-01-03 05:43:41Z")}), "events[0].time"},
        {BatchJson({EventJson("a", "x", "[1]")}), "events[0].properties"},
    };
    for (const auto& [body, field] : cases) {
        const auto read = Collector::ReadBatch(body);
        ASSERT_TRUE(std::holds_alternative<BatchFault>(read)) << body.substr(0, 200);
        const BatchFault& fault = std::get<BatchFault>(read);
        EXPECT_EQ(fault.field, field) << body.substr(0, 200) << ": " << fault.message;
        EXPECT_NE(fault.message.find(field), std::string::npos) << fault.message;
        // The answer and the log line: plain text whatever the body held.
        for (char c : fault.message) {
            // The bounds allow only printable ASCII. Bytes from 0x80 up fail the first where plain
            // char is signed, as they are negative there, and the second where it is not.
            EXPECT_TRUE(c >= ' ' && c < 0x7f) << fault.message;
        }
        EXPECT_EQ(fault.message.find("a a"), std::string::npos) << fault.message;
    }
}

TEST(CollectorBatch, UtcTimes) {
    // The fraction of a second may be absent or of differing length. 2028 divides by 4 and 2000 by
    // 400, so both have a 29 February.
    for (const char* good : {"2027-01-03T05:43:41Z", "2027-01-03T05:43:41.123Z",
                             "2028-02-29T23:59:59.5Z", "2000-02-29T00:00:00Z"}) {
        EXPECT_TRUE(Collector::IsUtcTime(good)) << good;
    }
    // 2100 divides by 100 but not by 400, so it has no 29 February. A leap second, a one-digit
    // month and an offset in place of Z are refused as well.
    for (const char* bad :
         {"2027-01-03T05:43:41", "2027-12-31T23:59:60Z", "2027-13-03T05:43:41Z",
          "2100-02-29T00:00:00Z", "2027-01-00T05:43:41Z", "2027-01-03T05:60:41Z",
          "2027-1-03T05:43:41Z", "2027-01-03T05:43:41+01:00", "2027-01-03T05:43:41.1aZ"}) {
        EXPECT_FALSE(Collector::IsUtcTime(bad)) << bad;
    }
}

// ---- the keys ----

TEST(CollectorKeys, AcceptsOnlyABearerTokenThatIsAKey) {
    const Collector::Keys keys({kKey, kOtherKey});
    const std::string key = kKey;
    // The scheme's case and spare spaces around the key do not matter, but the key has to match
    // whole. One character short, one too many, the key doubled, and x's of the right length rule
    // out a match by prefix or by length alone.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Bearer " + key, true},
        {"bearer  " + key + " ", true},
        {std::string("Bearer ") + kOtherKey, true},
        {"", false},
        {key, false},
        {"Basic " + key, false},
        {"Bearer" + key, false},
        {"Bearer ", false},
        {"Bearer " + key.substr(0, key.size() - 1), false},
        {"Bearer " + key + "x", false},
        {"Bearer " + key + key, false},
        {"Bearer " + std::string(key.size(), 'x'), false},
    };
    for (const auto& [header, accepted] : cases) {
        EXPECT_EQ(keys.Accepts(header), accepted) << "\"" << header << "\"";
    }
}

TEST(CollectorKeys, RefusesNoKeyAndWeakOnesWithoutShowingThem) {
    EXPECT_THROW(Collector::Keys({}), Engine::BadArgument);
    try {
        // The first key is good, so the fault lies with the second. The message has to point to it
        // by its place, counted from one, and leave its text out.
        Collector::Keys({kKey, "short-secret"});
        FAIL() << "a short key was taken";
    } catch (const Engine::BadArgument& e) {
        EXPECT_NE(std::string(e.what()).find("API key 2"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("short-secret"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Collector::Keys({"a key with spaces in it"}), Engine::BadArgument);
    // The text is split at the comma, and the leading space and closing newline are dropped, so a
    // key read from a file with a final newline still matches.
    EXPECT_EQ(Collector::Keys::FromText(" one-0123456789abcdef,two-0123456789abcdef\n"),
              (std::vector<std::string>{"one-0123456789abcdef", "two-0123456789abcdef"}));
}

// ---- the server over each store ----

enum class StoreKind { Sqlite, Postgres };

// The device column may be NULL in the store; the query in StoreReader turns that into "-", so a
// row without a device reads as "-" here.
struct Row {
    std::string name, properties, device;
};

// The store's events by id, read past the collector.
class StoreReader {
public:
    // The second argument is a file path for SQLite and a connection string for PostgreSQL.
    StoreReader(StoreKind kind, std::string where) : _kind(kind), _where(std::move(where)) {}

    // Each call opens a connection of its own and closes it again, so it sees what is committed at
    // that moment, also while a collector is running. The map is keyed by id, so its size is the
    // number of distinct ids.
    std::map<std::string, Row> Rows() const {
        std::map<std::string, Row> rows;
        // Without COALESCE a NULL device would come back from sqlite3_column_text as a null
        // pointer, from which no std::string may be built.
        const char* sql = "SELECT id, name, properties, COALESCE(device, '-') FROM events";
        if (_kind == StoreKind::Sqlite) {
            sqlite3* db = nullptr;
            // Opened for reading only, a missing file is an error and is not created, so the check
            // cannot pass on an empty database of its own making.
            EXPECT_EQ(sqlite3_open_v2(_where.c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                      SQLITE_OK);
            sqlite3_stmt* statement = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // SQLite's text pointer holds only until the next step, so the column is copied
                // out. Taking the length from sqlite3_column_bytes keeps a zero byte inside the
                // text from cutting it short.
                auto text = [&](int column) {
                    return std::string(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                        sqlite3_column_bytes(statement, column));
                };
                rows[text(0)] = {text(1), text(2), text(3)};
            }
            // The statement goes first: sqlite3_close refuses to close a connection that still has
            // an unfinalized statement.
            sqlite3_finalize(statement);
            sqlite3_close(db);
            return rows;
        }
        PGconn* connection = PQconnectdb(_where.c_str());
        EXPECT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
        PGresult* result = PQexec(connection, sql);
        EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQresultErrorMessage(result);
        for (int i = 0; i < PQntuples(result); ++i) {
            // The values belong to the result and are copied into the row's strings here, before
            // PQclear frees them.
            rows[PQgetvalue(result, i, 0)] = {PQgetvalue(result, i, 1), PQgetvalue(result, i, 2),
                                              PQgetvalue(result, i, 3)};
        }
        PQclear(result);
        PQfinish(connection);
        return rows;
    }

private:
    StoreKind _kind;
    std::string _where;
};

// A collector on a free loopback port, answering from its own thread.
class RunningCollector {
public:
    RunningCollector(StoreKind kind, const std::string& where, size_t bodyLimit = 64 * 1024) {
        Collector::Settings settings;
        // Port 0 lets the system pick a free one, so collectors in tests run side by side do not
        // clash; Bind returns the port picked.
        settings.port = 0;
        settings.bodyLimit = bodyLimit;
        settings.quiet = true;
        // The test with the database stopped expects this very number in the Retry-After header.
        settings.retryAfterSeconds = 7;
        auto store = kind == StoreKind::Sqlite ? Collector::OpenSqliteStore(where)
                                               : Collector::OpenPostgresStore(where, 4);
        _server = std::make_unique<Collector::Server>(settings, Collector::Keys({kKey, kOtherKey}),
                                                      std::move(store));
        // Binding comes before the thread starts, so _port is set once, before a request can use
        // it, and is not written while the server runs.
        _port = _server->Bind();
        _thread = std::thread([this] { _server->Run(); });
    }
    ~RunningCollector() {
        // Stop makes Run return, and only then can join finish; joining first would wait for ever.
        // The join cannot be left out either, since destroying a joinable std::thread ends the
        // program.
        _server->Stop();
        _thread.join();
    }

    httplib::Result Post(const std::string& body, const std::string& key = kKey,
                         httplib::Headers headers = {}) const {
        // A client of its own for each call means no connection is shared, so several threads may
        // post through one RunningCollector. The result is empty when no answer came, and callers
        // test it before reading the status.
        httplib::Client client("127.0.0.1", _port);
        client.set_read_timeout(20);
        // An empty key sends no Authorization header at all, which is how the tests make a request
        // without one.
        if (!key.empty()) {
            headers.emplace("Authorization", "Bearer " + key);
        }
        return client.Post("/events", headers, body, "application/json");
    }
    // Sent in chunks, with no length told first.
    httplib::Result PostChunked(const std::string& body) const {
        httplib::Client client("127.0.0.1", _port);
        client.set_read_timeout(20);
        return client.Post(
            "/events", {{"Authorization", std::string("Bearer ") + kKey}},
            [&body](size_t offset, httplib::DataSink& sink) {
                // httplib calls this again and again with the bytes sent so far as the offset. A
                // body of 2500 bytes goes out as 1024, 1024 and 452, and the next call, with
                // nothing left, ends the stream.
                if (offset < body.size()) {
                    sink.write(body.data() + offset, std::min<size_t>(1024, body.size() - offset));
                } else {
                    sink.done();
                }
                return true;
            },
            "application/json");
    }
    httplib::Result Get(const std::string& path, const std::string& key = kKey) const {
        httplib::Client client("127.0.0.1", _port);
        return client.Get(path.c_str(), {{"Authorization", "Bearer " + key}});
    }
    Collector::Counts Counts() const { return _server->CountsSoFar(); }

private:
    std::unique_ptr<Collector::Server> _server;
    std::thread _thread;
    int _port = 0;
};

// Each test gets an empty store of the kind its parameter names, and _where leads both the
// collector and the reader to it. Only SQLite uses _folder; for PostgreSQL it stays empty, which
// tells TearDown there is nothing to delete.
class CollectorServer : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == StoreKind::Sqlite) {
            _folder = Testing::ScratchFolder("collector");
            // A run that was cut short leaves its folder behind, and its rows would be taken for
            // duplicates in this one.
            std::filesystem::remove_all(_folder);
            std::filesystem::create_directories(_folder);
            _where = (_folder / "events.sqlite").string();
        } else {
            _where = Testing::PostgresCluster::Shared().NewDatabase();
        }
    }
    void TearDown() override {
        // The collector is a local of the test body, so its thread has ended by the time the
        // folder is deleted.
        if (!_folder.empty()) {
            std::filesystem::remove_all(_folder);
        }
    }
    // Each call starts a new collector on the same _where, so calling it twice in a test plays a
    // restart.
    std::unique_ptr<RunningCollector> Start(size_t bodyLimit = 64 * 1024) const {
        return std::make_unique<RunningCollector>(GetParam(), _where, bodyLimit);
    }
    StoreReader Reader() const { return StoreReader(GetParam(), _where); }

    std::filesystem::path _folder;
    std::string _where;
};

TEST_P(CollectorServer, KeepsEachEventOnceAcrossResendsAndRestarts) {
    const std::string first = BatchJson({EventJson("e1"), EventJson("e2"), EventJson("e3")});
    {
        // The block ends this collector, thread and store included, before the next one starts.
        auto collector = Start();
        auto answer = collector->Post(first);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, R"({"stored":3,"duplicates":0})");
        // The answer to it was lost, so the client sends it again.
        answer = collector->Post(first);
        EXPECT_EQ(answer->body, R"({"stored":0,"duplicates":3})");
    }
    // A new collector on the same store: what the first stored is there.
    auto collector = Start();
    EXPECT_EQ(Reader().Rows().size(), 3u);
    // Of the three events only e4 is new. The two duplicates come from different places: e3 is
    // already in the store, and the second e4 repeats one in its own batch.
    auto answer =
        collector->Post(BatchJson({EventJson("e3"), EventJson("e4"), EventJson("e4")}), kOtherKey);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"stored":1,"duplicates":2})");
    const auto rows = Reader().Rows();
    EXPECT_EQ(rows.size(), 4u);
    for (const char* id : {"e1", "e2", "e3", "e4"}) {
        EXPECT_EQ(rows.count(id), 1u) << id;
    }
}

TEST_P(CollectorServer, RefusesWhatItMustAndStoresNothingOfIt) {
    auto collector = Start(4096);
    const std::string good = BatchJson({EventJson("kept")});
    // The last two members have defaults, so most cases list only the first four.
    struct Case {
        std::string body, key;
        int status;
        std::string field;  // named in the answer of a 400
        httplib::Headers headers = {};
        bool chunked = false;
    };
    const std::vector<Case> cases = {
        {good, "", 401, ""},
        {good, "wrong-key-0123456789abcdef", 401, ""},
        {good, std::string(kKey).substr(1), 401, ""},
        {BatchJson({EventJson("big", "x", R"({"pad":")" + std::string(5000, 'p') + "\"}")}), kKey,
         413, ""},
        {"{\"events\":[", kKey, 400, "body"},
        {BatchJson({EventJson("fine"), R"({"name":"x","time":"2027-01-03T05:43:41Z"})"}), kKey, 400,
         "events[1].id"},
        {R"({"events":[{"id":"n","name":"x","time":"now"}]})", kKey, 400, "events[0].time"},
        // Inflated, it could be any size: refused before it is read.
        {good, kKey, 415, "", {{"Content-Encoding", "gzip"}}},
        // No length told first: the limit holds all the same.
        {BatchJson({EventJson("chunked", "x", R"({"pad":")" + std::string(50000, 'p') + "\"}")}),
         kKey,
         413,
         "",
         {},
         true},
    };
    for (const Case& c : cases) {
        auto answer =
            c.chunked ? collector->PostChunked(c.body) : collector->Post(c.body, c.key, c.headers);
        // Such a case still counts: the tooLarge total checked below includes it, whether or not
        // the client got to read the answer.
        if (c.chunked && !answer) {
            continue;  // answered and hung up on while this client still sent
        }
        ASSERT_TRUE(answer) << c.body.substr(0, 80);
        EXPECT_EQ(answer->status, c.status) << c.body.substr(0, 80);
        if (c.status == 400) {
            EXPECT_NE(answer->body.find("\"field\":\"" + c.field + "\""), std::string::npos)
                << answer->body;
        }
        if (c.status == 401) {
            // HTTP asks a 401 to name the scheme the server expects in this header.
            EXPECT_EQ(answer->get_header_value("WWW-Authenticate"), "Bearer");
        }
    }
    // One refused batch held the good event "fine" before the bad one, so an empty store also
    // shows that a batch is not stored in part.
    EXPECT_TRUE(Reader().Rows().empty());
    // The statistics need a key as well, and count every refusal.
    EXPECT_EQ(collector->Get("/stats", "wrong-key-0123456789abcdef")->status, 401);
    // The totals follow from the cases: three bad keys and the refused look at the statistics make
    // 4 unauthorized, the padded body and the chunked one make 2 too large, and the three answers
    // of 400 with the one of 415 make 4 malformed.
    const auto counts = collector->Counts();
    EXPECT_EQ(counts.unauthorized, 4u);
    EXPECT_EQ(counts.tooLarge, 2u);
    EXPECT_EQ(counts.malformed, 4u);
    EXPECT_EQ(counts.stored, 0u);
    const auto stats = collector->Get("/stats");
    EXPECT_NE(stats->body.find("\"unauthorized\":4"), std::string::npos) << stats->body;
    // This is the body refused above for its key and its encoding; with both in order it is taken,
    // so the refusals were not about its content.
    EXPECT_EQ(collector->Post(good)->status, 200);
}

TEST_P(CollectorServer, StoresHostileTextAsItWasSent) {
    auto collector = Start();
    // In a raw string the backslashes are sent as written, as JSON escapes, so the stored name has
    // plain quotes.
    const std::string quote = R"(it's \"quoted\"); DROP TABLE events; --)";
    const std::vector<std::string> events = {
        EventJson("x'); DELETE FROM events; --", quote),
        EventJson("\\u00e9\\u4e2d\\ud83c\\udf53", "name with \\\\ and \\n",
                  R"({"step":3,"q":"'; SELECT 1; --","nested":{"a":[1,"b"]}})"),
    };
    auto answer = collector->Post(BatchJson(events));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const auto rows = Reader().Rows();
    // Two rows mean the table is still there and neither the DROP nor the DELETE in the texts was
    // run.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at("x'); DELETE FROM events; --").name,
              R"(it's "quoted"); DROP TABLE events; --)");
    // The id was sent as JSON escapes and is stored decoded. Its last two, d83c and df53, are a
    // surrogate pair for one character: 0x10000 + 0x3c * 0x400 + 0x353 = 0x1f353.
    const Row& other = rows.at("\u00e9\u4e2d\U0001F353");
    EXPECT_EQ(other.name, "name with \\ and \n");
    EXPECT_EQ(other.properties, R"({"step":3,"q":"'; SELECT 1; --","nested":{"a":[1,"b"]}})");
    EXPECT_EQ(other.device, "-");
}

// Eight clients at once, each sending batches of 50 that overlap the
// others': every id is stored once, and the answers add up to the rows.
TEST_P(CollectorServer, ClientsAtOnceStoreEveryEventOnce) {
    auto collector = Start();
    constexpr int kClients = 8, kBatches = 6, kPerBatch = 50;
    std::atomic<size_t> stored{0}, duplicates{0}, failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // The client's number is captured by value because the loop changes it; the rest is shared
        // by reference and outlives the threads, which are joined below.
        clients.emplace_back([&, c] {
            for (int b = 0; b < kBatches; ++b) {
                std::vector<std::string> events;
                for (int e = 0; e < kPerBatch; ++e) {
                    // Half of each batch is also sent by the next client.
                    const int owner = e < kPerBatch / 2 ? c : (c + 1) % kClients;
                    // The remainder makes the halves use the same 25 numbers under different
                    // owners. Client 7's batch 2 holds c7-b2-e0 to e24 and then c0-b2-e0 to e24,
                    // which client 0 sends too, so each id is sent exactly twice.
                    events.push_back(EventJson(fmt::format("c{}-b{}-e{}", owner, b, e % 25)));
                }
                auto answer = collector->Post(BatchJson(events));
                if (!answer || answer->status != 200) {
                    ++failed;
                    continue;
                }
                size_t s = 0, d = 0;
                // An answer of another shape adds nothing to the sums, and the totals below then
                // fall short and fail.
                if (std::sscanf(answer->body.c_str(), R"({"stored":%zu,"duplicates":%zu})", &s,
                                &d) == 2) {
                    stored += s;
                    duplicates += d;
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(failed, 0u);
    // 8 clients * 6 batches * 25 ids make 1200 distinct events out of 2400 sent, so the duplicates
    // must come to 1200 too.
    const size_t distinct = kClients * kBatches * 25;
    EXPECT_EQ(Reader().Rows().size(), distinct);
    EXPECT_EQ(stored, distinct);
    EXPECT_EQ(stored + duplicates, size_t{kClients * kBatches * kPerBatch});
}

// What the report makes of a small store: two devices (one back for a
// second session an hour later, which the minutes of play leave out) and
// an event whose batch named no device.
TEST_P(CollectorServer, TheReportReadsTheStore) {
    auto collector = Start();
    // Minutes count from 05:00 and carry into the hour: 62 gives 06:02.
    auto at = [](int minutes) {
        return fmt::format("2027-01-03T{:02}:{:02}:00.000Z", 5 + minutes / 60, minutes % 60);
    };
    auto step = [&](const std::string& id, int number, int minutes) {
        return EventJson(id, "tutorial_step_completed", fmt::format(R"({{"step":{}}})", number),
                         at(minutes));
    };
    // Drops the batch's opening brace and writes a new one with the device after it, giving
    // {"device":"A","sent":... and the rest unchanged.
    auto from = [](const std::string& device, const std::vector<std::string>& events) {
        std::string body = BatchJson(events);
        return R"({"device":")" + device + "\"," + body.substr(1);
    };
    std::vector<std::string> played = {EventJson("b0", "session_start", "{}", at(0)),
                                       EventJson("b1", "tutorial_started", "{}", at(0))};
    // B completes step k at minute 2k, so step 1 at 2, step 3 at 6 and step 7 at 14, just before
    // the tutorial ends at 15.
    for (int k = 1; k <= 7; ++k) {
        played.push_back(step("b-step" + std::to_string(k), k, 2 * k));
    }
    played.push_back(EventJson("b9", "tutorial_completed", "{}", at(15)));
    played.push_back(EventJson("b10", "level_started", R"({"level_id":1})", at(15)));
    played.push_back(EventJson("b11", "level_started", R"({"level_id":2})", at(20)));
    for (const std::string& body :
         {from("A", {EventJson("a0", "session_start", "{}", at(0)),
                     EventJson("a1", "tutorial_started", "{}", at(0)), step("a2", 1, 1),
                     step("a3", 2, 3)}),
          from("A", {EventJson("a4", "session_start", "{}", at(60)), step("a5", 3, 62)}),
          from("B", played), BatchJson({EventJson("u1", "tutorial_started")}),
          // C's clock is set a day forward within its one session.
          from("C", {EventJson("c0", "session_start", "{}", at(0)),
                     EventJson("c1", "shop_opened", "{}", at(2)),
                     EventJson("c2", "shop_opened", "{}", "2027-01-04T05:03:00.000Z")})}) {
        ASSERT_EQ(collector->Post(body)->status, 200) << body;
    }
    // The single quotes keep a path or connection string with spaces in it one argument for the
    // shell.
    const std::string command =
        std::string("/usr/bin/python3 ") + BRAMBLEWICK_REPORT +
        (GetParam() == StoreKind::Sqlite ? " --sqlite '" : " --postgres '") + _where + "' --json";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    // pclose waits for the script and returns its exit status, so a report that failed stops the
    // test before its output is parsed.
    ASSERT_EQ(pclose(pipe), 0) << text;
    const Engine::JsonValue report = Engine::ParseJson(text);
    EXPECT_EQ(report.Find("players")->Text(), "3");
    EXPECT_EQ(report.Find("unnamed_events")->Text(), "1");
    std::vector<std::string> funnel;
    for (const auto& row : report.Find("funnel")->Items()) {
        funnel.push_back(row.Find("players")->Text());
    }
    // The first number has all three devices. A and B both completed steps 1 to 3, which keeps the
    // next three at 2; from there only B goes on.
    EXPECT_EQ(funnel, (std::vector<std::string>{"3", "2", "2", "2", "1", "1", "1"}));
    EXPECT_EQ(report.Find("finished")->Text(), "1");
    std::map<std::string, std::string> medians;
    for (const auto& row : report.Find("step_minutes")->Items()) {
        medians[row.Find("step")->Text()] = row.Find("median")->Text();
    }
    EXPECT_EQ(medians["2"], "1.5");  // A at minute 1, B at 2
    EXPECT_EQ(medians["4"], "5.5");  // A at 3 + 2 of its second session, B at 6
    // Keys are numbers of sessions, values are players: B and C have one session each, A has two.
    EXPECT_EQ(report.Find("sessions_per_player")->Dump(), R"({"1":2,"2":1})");
    // C played two minutes, not a day and two.
    EXPECT_EQ(report.Find("progress")->Find("C")->Dump(), "[[0.0,0],[2.0,0]]");
    EXPECT_EQ(report.Find("levels")->Dump(), R"([{"level":1,"players":1,"median_minute":15.0},)"
                                             R"({"level":2,"players":1,"median_minute":20.0}])");
}

INSTANTIATE_TEST_SUITE_P(Stores, CollectorServer,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) {
                             // The name becomes part of the test's name, where GoogleTest allows
                             // only letters, digits and underscores.
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

// The server stopped under a running collector: batches are refused as
// "try again later", none lost and none half stored, and once the server
// is back the same batch goes in on a new connection.
TEST(CollectorPostgres, AStoreAwayAsksForTheBatchAgainLater) {
    // The cluster is shared with the other PostgreSQL tests, so stopping it takes their databases
    // away too until it is started again.
    auto& cluster = Testing::PostgresCluster::Shared();
    const std::string where = cluster.NewDatabase();
    RunningCollector collector(StoreKind::Postgres, where);
    ASSERT_EQ(collector.Post(BatchJson({EventJson("before")}))->status, 200);
    const std::string batch = BatchJson({EventJson("during-1"), EventJson("during-2")});
    cluster.Stop();
    auto answer = collector.Post(batch);
    // Started again before anything is asserted: a failed ASSERT leaves the test at once, and the
    // cluster would stay down for those that follow.
    cluster.Start();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->get_header_value("Retry-After"), "7");
    EXPECT_EQ(collector.Counts().unavailable, 1u);
    answer = collector.Post(batch);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    // The row from before the stop and the two of the batch sent twice; the refused attempt left
    // no extra ones.
    EXPECT_EQ(StoreReader(StoreKind::Postgres, where).Rows().size(), 3u);
}

TEST(CollectorPostgres, AnUnreachableServerIsNamedWithoutItsPassword) {
    try {
        // The host names a folder under the cluster's own where no server has its socket, so
        // connecting fails without touching the running one.
        Collector::OpenPostgresStore(
            "host=" + Testing::PostgresCluster::Shared().Folder() +
                "/nowhere user=collector password=hunter2-secret dbname=analytics",
            1);
        FAIL() << "a store was opened on no server";
    } catch (const Collector::StoreUnavailable& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("PostgreSQL database analytics"), std::string::npos) << what;
        EXPECT_EQ(what.find("hunter2"), std::string::npos) << what;
    }
}

}  // namespace
