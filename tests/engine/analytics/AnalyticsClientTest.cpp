// The analytics client against a real server on the loopback address,
// driven frame by frame: its waits follow the wall clock, which moves only
// when a test moves it, and the frames that wait for an answer last no time.
#include "engine/analytics/AnalyticsClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "engine/web/WebClient.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::AnalyticsClient;
using Engine::JsonValue;

std::vector<JsonValue> Lines(const std::string& path) {
    std::vector<JsonValue> lines;
    if (!fs::exists(path)) {
        return lines;
    }
    const std::string text = Engine::ReadAllText(path);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "the last line of " << path << " is unfinished";
        lines.push_back(Engine::ParseJson(text.substr(start, end - start), path));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Names(const std::vector<JsonValue>& events) {
    std::vector<std::string> names;
    for (const auto& event : events) {
        names.push_back(event.Find("name")->Text());
    }
    return names;
}

// The events of every batch a server received, in the order received.
std::vector<JsonValue> EventsReceived(const Testing::LocalHttpServer& server) {
    std::vector<JsonValue> events;
    for (const auto& batch : server.Events()) {
        const JsonValue body = Engine::ParseJson(batch.body, "a batch");
        for (const JsonValue& event : body.Find("events")->Items()) {
            events.push_back(event);
        }
    }
    return events;
}

class AnalyticsClientTest : public Testing::EngineFixture {
protected:
    AnalyticsClientTest() {
        folder = Testing::ScratchFolder("analytics");
        fs::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
        AnalyticsClient::SetOverrides({});
    }
    ~AnalyticsClientTest() override {
        runtime.reset();
        fs::remove_all(folder);
    }

    AnalyticsClient& Client() { return runtime->GetAnalytics(); }
    std::string QueueFile() const { return (folder / AnalyticsClient::kQueueFileName).string(); }
    std::string LocalFile() const { return (folder / AnalyticsClient::kLocalFileName).string(); }

    void StartSendingTo(const std::string& url, const std::string& key = "") {
        Client().SetEndpoint(url);
        Client().Start(key);
    }

    // Frames that last no game time until `done`, letting the answers come
    // in between; false if it never came.
    bool InstantFramesUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            runtime->GetWeb().WaitForTraffic(10);
            Frame(0.0f);
        }
        return done();
    }
    // One frame of no time (a batch due goes), then until its answer is in.
    bool Settled() {
        Frame(0.0f);
        return InstantFramesUntil([&] { return !Client().IsSending(); });
    }

    fs::path folder;
};

TEST_F(AnalyticsClientTest, WithoutAnEndpointEventsGoToTheLocalFileInOrder) {
    AnalyticsClient& client = Client();
    client.Record("early", {{"level_id", 3}});  // before the start: kept, not dropped
    EXPECT_FALSE(fs::exists(LocalFile()));
    client.Start("secret-key-123");
    client.Record("plain");
    client.Record("with \"quotes\"", {{"b", "text \xE2\x9C\x93"}, {"a", -7}});
    Frames(3);

    const auto lines = Lines(LocalFile());
    ASSERT_EQ(Names(lines), (std::vector<std::string>{"early", "plain", "with \"quotes\""}));
    std::set<std::string> ids;
    for (const auto& line : lines) {
        ASSERT_TRUE(line.Find("properties")->IsObject());
        ids.insert(line.Find("id")->Text());
        EXPECT_EQ(line.Find("time")->Text().size(), std::string("2026-12-23T19:04:05.123Z").size());
        std::vector<std::string> keys;
        for (const auto& member : line.Members()) {
            keys.push_back(member.first);
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"name", "properties", "id", "time"}));
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(lines[0].Find("properties")->Find("level_id")->Text(), "3");
    const auto& props = lines[2].Find("properties")->Members();
    ASSERT_EQ(props.size(), 2u);  // in the order given
    EXPECT_EQ(props[0].first, "b");
    EXPECT_EQ(props[0].second.Text(), "text \xE2\x9C\x93");
    EXPECT_EQ(props[1].first, "a");
    EXPECT_EQ(props[1].second.Text(), "-7");
    EXPECT_FALSE(fs::exists(QueueFile()));
    EXPECT_EQ(Engine::ReadAllText(LocalFile()).find("secret-key-123"), std::string::npos);
}

TEST_F(AnalyticsClientTest, AnEndpointThatIsNoWebAddressIsNamedAndEventsStayLocal) {
    StartSendingTo("ftp://user:pass@example.org/in?key=hidden");
    Client().Record("kept");
    Frames(2);
    EXPECT_FALSE(Client().Sends());
    EXPECT_EQ(Names(Lines(LocalFile())), std::vector<std::string>{"kept"});
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "\"ftp://example.org/in\""));
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.text.find("hidden"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("pass"), std::string::npos) << entry.text;
    }
}

TEST_F(AnalyticsClientTest, BatchesGoWithTheKeyInTheirHeaderAndLeaveTheQueueWhenAccepted) {
    Testing::LocalHttpServer server;
    Client().SetVerbose(true);
    Client().SetDevice("device-7");
    StartSendingTo(server.BaseUrl() + "/events", "secret-key-123");
    for (int i = 0; i < 70; ++i) {
        Client().Record("tick", {{"n", i}});
    }
    EXPECT_EQ(Lines(QueueFile()).size(), 70u);  // on disk before anything is sent
    ASSERT_TRUE(InstantFramesUntil([&] { return Client().PendingCount() == 0; }));

    const auto batches = server.Events();
    ASSERT_EQ(batches.size(), 2u);  // 50, then the 20 left
    for (const auto& batch : batches) {
        EXPECT_EQ(batch.authorization, "Bearer secret-key-123");
        // Which player's events these are, for the collector.
        EXPECT_EQ(Engine::ParseJson(batch.body, "a batch").Find("device")->Text(), "device-7");
    }
    const auto received = EventsReceived(server);
    ASSERT_EQ(received.size(), 70u);
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(received[i].Find("properties")->Find("n")->Text(), std::to_string(i));
    }
    EXPECT_EQ(Engine::ReadAllText(QueueFile()), "");  // all accepted: the queue is empty
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.text.find("secret-key-123"), std::string::npos) << entry.text;
    }
}

TEST_F(AnalyticsClientTest, AKeyThatWouldBreakItsHeaderIsNotSent) {
    Testing::LocalHttpServer server;
    StartSendingTo(server.BaseUrl() + "/events", "key\r\nX-Injected: yes");
    Client().Record("one");
    ASSERT_TRUE(InstantFramesUntil([&] { return Client().PendingCount() == 0; }));
    ASSERT_EQ(server.Events().size(), 1u);
    EXPECT_EQ(server.Events()[0].authorization, "-");
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "control character"));
}

TEST_F(AnalyticsClientTest, AFailedBatchIsTriedAgainAfterWaitsThatDouble) {
    Testing::LocalHttpServer server;
    server.SetAnswer(503);
    StartSendingTo(server.BaseUrl() + "/events");
    Client().Record("one");
    Client().Record("two");
    ASSERT_TRUE(Settled());
    ASSERT_EQ(server.Events().size(), 1u);

    // Each wait: nothing goes half a second before it ends, a batch goes at
    // its end. Frames alone, however many game seconds they run (as --fast
    // runs them), bring no try closer.
    for (const double wait : {2.0, 4.0, 8.0, 16.0}) {
        SCOPED_TRACE(wait);
        const size_t tries = server.Events().size();
        EXPECT_EQ(Client().FailuresInARow(), static_cast<int32_t>(tries));
        EXPECT_DOUBLE_EQ(Client().NextSendAt() - wallClock.Now(), wait);
        Frames(static_cast<int>(wait * 120));
        wallClock.Advance(wait - 0.5);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(server.Events().size(), tries);
        wallClock.Advance(0.5);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(server.Events().size(), tries + 1);
    }
    EXPECT_EQ(Client().PendingCount(), 2u);
    EXPECT_EQ(Lines(QueueFile()).size(), 2u);  // nothing accepted, nothing gone

    server.SetAnswer(200);
    wallClock.Advance(32.0);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Client().PendingCount(), 0u);
    EXPECT_EQ(Client().FailuresInARow(), 0);
    // Every try carried the same two events under the same ids: a server knows them again.
    const auto received = EventsReceived(server);
    ASSERT_EQ(received.size(), 2 * server.Events().size());
    std::set<std::string> ids;
    for (const auto& event : received) {
        ids.insert(event.Find("id")->Text());
    }
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(Names({received.end() - 2, received.end()}),
              (std::vector<std::string>{"one", "two"}));
}

// One batch of two events against each answer a server may give: sent,
// kept to wait (how long, and what the log says), or set aside for good.
TEST_F(AnalyticsClientTest, EachAnswerSendsKeepsOrSetsAsideTheBatch) {
    enum class Outcome { Sent, Waits, SetAside };
    using Answer = Testing::LocalHttpServer::Answer;
    struct Case {
        const char* name;
        Answer answer;
        Outcome outcome;
        double wait;
        std::string logPart;
    };
    Testing::LocalHttpServer server;
    const std::string elsewhere = server.BaseUrl() + "/events/elsewhere";
    const std::vector<Case> cases = {
        {"accepted", {200}, Outcome::Sent, 0, "2 events sent"},
        {"moved",
         {302, {{"Location", "/events/elsewhere?key=hidden"}}},
         Outcome::Waits,
         2,
         "answered 302 pointing to " + elsewhere + ";"},
        {"moved for good", {308, {{"Location", elsewhere}}}, Outcome::Waits, 2, elsewhere},
        {"cut short", {200, {}, std::string(500, 'o'), 20}, Outcome::Waits, 2, "bytes remaining"},
        {"bad request", {400}, Outcome::SetAside, 0, "refused 2 events with 400"},
        {"too large", {413}, Outcome::SetAside, 0, "refused 2 events with 413"},
        {"unprocessable", {422}, Outcome::SetAside, 0, "refused 2 events with 422"},
        {"timed out", {408}, Outcome::Waits, 2, "answered 408"},
        {"too many", {429, {{"Retry-After", "7"}}}, Outcome::Waits, 7, "as the server asked"},
        {"too many, no wait given", {429}, Outcome::Waits, 2, "answered 429"},
        {"unavailable until a date",
         {503,
          {{"Date", "Sun, 03 Jan 2027 05:00:00 GMT"},
           {"Retry-After", "Sun, 03 Jan 2027 05:01:30 GMT"}}},
         Outcome::Waits,
         90,
         "answered 503"},
        {"unavailable, an old date",
         {503, {{"Retry-After", "Sun, 06 Nov 1994 08:49:37 GMT"}}},
         Outcome::Waits,
         2,
         "as the server asked"},
        {"unavailable, a longer wait than the longest",
         {503, {{"Retry-After", "86400"}}},
         Outcome::Waits,
         AnalyticsClient::kLongestServerWaitSeconds,
         "answered 503"},
        {"a failure that gives no wait",
         {500, {{"Retry-After", "7"}}},
         Outcome::Waits,
         2,
         "answered 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartRuntime();
        fs::remove_all(folder);
        fs::create_directories(folder);
        log.Sink().Clear();
        server.SetAnswer(c.answer);
        const size_t before = server.Events().size();
        Client().SetVerbose(true);
        StartSendingTo(server.BaseUrl() + "/events", "secret-key-123");
        Client().Record("one");
        Client().Record("two");
        ASSERT_TRUE(Settled());
        const auto events = server.Events();
        ASSERT_EQ(events.size(), before + 1);  // one try, and no redirect followed
        EXPECT_EQ(events.back().path, "/events");
        EXPECT_TRUE(std::any_of(log.Entries().begin(), log.Entries().end(), [&](const auto& e) {
            return e.text.find(c.logPart) != e.text.npos;
        })) << c.logPart;

        std::vector<fs::path> asides;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind(AnalyticsClient::kRejectedFilePrefix, 0) ==
                0) {
                asides.push_back(entry.path());
            }
        }
        EXPECT_EQ(asides.size(), c.outcome == Outcome::SetAside ? 1u : 0u);
        if (c.outcome == Outcome::Waits) {
            EXPECT_EQ(Client().PendingCount(), 2u);
            EXPECT_EQ(Names(Lines(QueueFile())), (std::vector<std::string>{"one", "two"}));
            EXPECT_EQ(Client().FailuresInARow(), 1);
            EXPECT_DOUBLE_EQ(Client().NextSendAt() - wallClock.Now(), c.wait);
        } else {
            EXPECT_EQ(Client().PendingCount(), 0u);
            EXPECT_EQ(Engine::ReadAllText(QueueFile()), "");
            EXPECT_EQ(Client().FailuresInARow(), 0);
            EXPECT_LE(Client().NextSendAt(), wallClock.Now());
        }
        if (c.outcome == Outcome::SetAside) {
            const std::string name = asides[0].filename().string();
            EXPECT_NE(name.find(std::to_string(c.answer.status) + "-"), std::string::npos);
            EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, asides[0].string()));
            EXPECT_EQ(Names(Lines(asides[0].string())), (std::vector<std::string>{"one", "two"}));
        }
        for (const auto& entry : log.Entries()) {
            EXPECT_EQ(entry.text.find("secret-key-123"), std::string::npos) << entry.text;
            EXPECT_EQ(entry.text.find("hidden"), std::string::npos) << entry.text;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(Engine::ReadAllText(entry.path().string()).find("secret-key-123"),
                      std::string::npos);
        }
    }
}

// A refused batch no longer holds up the events behind it: they go at once.
TEST_F(AnalyticsClientTest, ARefusedBatchIsSetAsideAndTheQueueGoesOn) {
    Testing::LocalHttpServer server;
    server.SetAnswer(422);
    StartSendingTo(server.BaseUrl() + "/events");
    for (int i = 0; i < 55; ++i) {
        Client().Record("tick", {{"n", i}});
    }
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(server.Events().size(), 2u);  // 50 refused, then the 5 behind them, no wait
    EXPECT_EQ(Client().PendingCount(), 0u);
    server.SetAnswer(200);
    Client().Record("later");
    ASSERT_TRUE(Settled());
    ASSERT_EQ(server.Events().size(), 3u);
    EXPECT_EQ(Client().PendingCount(), 0u);
    size_t setAside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(AnalyticsClient::kRejectedFilePrefix, 0) == 0) {
            setAside += Lines(entry.path().string()).size();
        }
    }
    EXPECT_EQ(setAside, 55u);
}

// Offline past the cap: the oldest events go, the rest and the count of
// those dropped survive a kill, and once a batch goes through one
// "events_dropped" reports them.
TEST_F(AnalyticsClientTest, PastTheCapTheOldestGoAndTheirCountIsReportedOnce) {
    auto server = std::make_unique<Testing::LocalHttpServer>();
    const int port = server->Port();
    const std::string url = server->BaseUrl() + "/events";
    server->Stop();
    const auto start = [&] {
        Client().SetQueueLimits(20, 4000);
        StartSendingTo(url);
    };
    start();
    for (int i = 0; i < 300; ++i) {
        Client().Record("tick", {{"n", i}});
        if (i % 50 == 0) {
            wallClock.Advance(400.0);
            ASSERT_TRUE(Settled());
        }
    }
    EXPECT_EQ(Client().PendingCount(), 20u);
    EXPECT_EQ(Client().DroppedCount(), 280);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Warning, "the queue is full"), 1u);
    // The notes of what went do not pile up in the file.
    EXPECT_LT(fs::file_size(QueueFile()), 2 * 4000u + 4096u + 200u);

    RestartRuntime();  // the game is killed and starts again, still offline
    start();
    EXPECT_EQ(Client().PendingCount(), 20u);
    EXPECT_EQ(Client().DroppedCount(), 280);

    server = std::make_unique<Testing::LocalHttpServer>(port);
    for (int i = 0; i < 5 && Client().PendingCount() > 0; ++i) {
        wallClock.Advance(400.0);
        ASSERT_TRUE(Settled());
    }
    const auto received = EventsReceived(*server);
    ASSERT_EQ(received.size(), 21u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(received[i].Find("properties")->Find("n")->Text(), std::to_string(280 + i));
    }
    EXPECT_EQ(received[20].Find("name")->Text(), AnalyticsClient::kDroppedEventName);
    EXPECT_EQ(received[20].Find("properties")->Find("count")->Text(), "280");
    EXPECT_EQ(Client().DroppedCount(), 0);
    EXPECT_EQ(Engine::ReadAllText(QueueFile()), "");

    RestartRuntime();  // reported once: not again after another start
    start();
    EXPECT_EQ(Client().DroppedCount(), 0);
    EXPECT_EQ(Client().PendingCount(), 0u);
}

TEST_F(AnalyticsClientTest, TheLongestWaitIsCapped) {
    StartSendingTo("http://127.0.0.1:1/events");  // nothing listens there
    Client().Record("one");
    double wait = 0.0;
    for (int i = 0; i < 12; ++i) {
        wallClock.Advance(wait);
        ASSERT_TRUE(Settled());
        wait = Client().NextSendAt() - wallClock.Now();
    }
    EXPECT_EQ(Client().FailuresInARow(), 12);
    EXPECT_DOUBLE_EQ(wait, AnalyticsClient::kLongestRetrySeconds);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "trying again in 300 s"));
}

// What a crash leaves: a line cut short at the end, a line of rubbish, and
// a note of events a server took before the crash.
TEST_F(AnalyticsClientTest, ABrokenQueueKeepsItsGoodLinesAndForgetsWhatWasAccepted) {
    const std::string a = R"({"name":"a","properties":{},"id":"id-a","time":"t"})";
    const std::string b = R"({"name":"b","properties":{"x":1},"id":"id-b","time":"t"})";
    const std::string c = R"({"name":"c","properties":{},"id":"id-c","time":"t"})";
    fs::create_directories(folder);
    Engine::WriteAllTextAtomic(QueueFile(), a + "\n" + "garbage}\n" + b + "\n" +
                                                R"({"sent":["id-a"]})" + "\n" + c + "\n" +
                                                R"({"name":"d","proper)");
    Testing::LocalHttpServer server;
    server.SetAnswer(500);
    StartSendingTo(server.BaseUrl() + "/events");

    EXPECT_EQ(Client().PendingCount(), 2u);
    EXPECT_EQ(Engine::ReadAllText(QueueFile()), b + "\n" + c + "\n");  // tidied
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "line 2 of"));
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "line 6 of"));
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Warning), 2u);

    Client().Record("e");  // appended after a whole line, never onto the broken one
    EXPECT_EQ(Names(Lines(QueueFile())), (std::vector<std::string>{"b", "c", "e"}));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Names(EventsReceived(server)), (std::vector<std::string>{"b", "c", "e"}));
}

// The reliability run: 1,000 events through a server that goes away, a
// restart of the game in the middle, and the server back on its port.
// Every event reaches it; those it saw twice (answered, but the answer lost
// in the restart) it knows by id.
TEST_F(AnalyticsClientTest, AThousandEventsArriveOnceEachThroughAnOutageAndARestart) {
    auto record = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            Client().Record("tick", {{"n", i}});
        }
    };
    auto server = std::make_unique<Testing::LocalHttpServer>();
    const int port = server->Port();
    const std::string url = server->BaseUrl() + "/events";
    std::vector<JsonValue> received;

    StartSendingTo(url, "k");
    record(0, 250);
    ASSERT_TRUE(InstantFramesUntil([&] { return Client().PendingCount() < 150; }));
    // The server goes while batches are still to send: they fail and wait.
    server->Stop();
    for (const auto& e : EventsReceived(*server)) {
        received.push_back(e);
    }
    server.reset();
    record(250, 500);
    for (int i = 0; i < 5; ++i) {
        wallClock.Advance(Client().FailuresInARow() > 0 ? 1.0 : 0.0);
        ASSERT_TRUE(Settled());
    }
    EXPECT_GT(Client().FailuresInARow(), 0);
    const size_t waiting = Client().PendingCount();
    EXPECT_GT(waiting, 250u);

    // The game closes while offline and starts again: the queue file carries them.
    RestartRuntime();
    StartSendingTo(url, "k");
    EXPECT_EQ(Client().PendingCount(), waiting);
    record(500, 750);
    ASSERT_TRUE(Settled());
    EXPECT_GT(Client().FailuresInARow(), 0);

    // The server is back on its port; the client finds it at its next try.
    server = std::make_unique<Testing::LocalHttpServer>(port);
    record(750, 1000);
    ASSERT_TRUE(InstantFramesUntil(
        [&] {
            if (Client().PendingCount() == 0) {
                return true;
            }
            if (!Client().IsSending() && Client().NextSendAt() > wallClock.Now()) {
                wallClock.Advance(Client().NextSendAt() - wallClock.Now());
            }
            return false;
        },
        5000));
    for (const auto& e : EventsReceived(*server)) {
        received.push_back(e);
    }

    std::map<std::string, int> seen;
    std::set<int> numbers;
    for (const auto& e : received) {
        if (++seen[e.Find("id")->Text()] == 1) {
            numbers.insert(std::stoi(e.Find("properties")->Find("n")->Text()));
        }
    }
    EXPECT_EQ(seen.size(), 1000u);  // every id once, after the server's own dedupe
    EXPECT_EQ(numbers.size(), 1000u);
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), 999);
    EXPECT_EQ(Engine::ReadAllText(QueueFile()), "");
}

}  // namespace
