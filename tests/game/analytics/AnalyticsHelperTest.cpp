// The game's analytics sender on the engine's client, in a data folder of
// its own: what each launch reports, what each operation sends, and the
// shared instance.
#include "game/analytics/AnalyticsHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "engine/services/Preferences.h"
#include "engine/web/WebClient.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// An event as analytics.jsonl holds it: its name and its properties as JSON.
struct Sent {
    std::string name;
    // Properties are compared as dumped text, so the order of the keys counts as well as their
    // values.
    std::string properties;
    bool operator==(const Sent&) const = default;
};

// Google Test finds this by the argument's namespace and uses it when an expectation fails.
// Without it, a mismatch would print as raw bytes instead of the event's name and properties.
std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << sent.name << " " << sent.properties;
}

// Overrides, preferences and the device identifier are process-wide and outlive a test, so the
// fixture resets them on both sides of each one. Tests build a helper with MakeHelper, run a frame
// so that it starts, then read the events back with Written.
class AnalyticsHelperTest : public Testing::EngineFixture {
protected:
    AnalyticsHelperTest() {
        folder = Testing::ScratchFolder("analytics-helper");
        fs::remove_all(folder);
        // The data folder has to be switched before the preferences are reloaded, or the reload
        // would read the settings of the folder used before.
        Engine::Application::SetDataFolder(folder.string());
        Engine::Preferences::Reload();
        Engine::Device::ForgetCachedIdentifier();
        Engine::AnalyticsClient::SetOverrides({});
    }
    ~AnalyticsHelperTest() override {
        // The base class, which owns the runtime, is destroyed after this body. The runtime is
        // therefore dropped by hand, while the data folder it works in still exists.
        runtime.reset();
        Engine::AnalyticsClient::SetOverrides({});
        Engine::Preferences::Reload();
        Engine::Device::ForgetCachedIdentifier();
        fs::remove_all(folder);
    }

    // A launch of the game: a new process, which reads the stored settings again.
    void Relaunch() {
        // Restarting destroys the old world, so helpers made before a relaunch must not be used
        // after it. Preferences would keep their values in memory across the restart; reloading
        // them leaves only what was really stored.
        RestartRuntime();
        Engine::Preferences::Reload();
    }

    // Each call makes a new scene holding one object with the helper on it. The scene owns the
    // helper, so the pointer lasts until that scene is destroyed or the runtime restarts. No frame
    // is run here, which lets a test set fields or send events before the helper starts.
    AnalyticsHelper* MakeHelper(const std::string& sceneName = "Main") {
        Engine::Scene* scene = world()->CreateScene(sceneName);
        return Engine::SceneObject::CreateIn(scene, "Game")->AddComponent<AnalyticsHelper>();
    }

    // Returns all the events in the file, oldest first, including those of earlier launches in the
    // same test. A file that does not exist yet counts as no events.
    std::vector<Sent> Written() const {
        std::vector<Sent> sent;
        const fs::path path = folder / Engine::AnalyticsClient::kLocalFileName;
        if (!fs::exists(path)) {
            return sent;
        }
        const std::string text = Engine::ReadAllText(path.string());
        for (size_t start = 0; start < text.size();) {
            // Each line, the last one included, must end with a newline. With "ab\ncd\n", start
            // goes 0, 3, 6 and end goes 2, 5; the loop stops when start reaches the size, 6.
            const size_t end = text.find('\n', start);
            const auto line = Engine::ParseJson(text.substr(start, end - start), "analytics.jsonl");
            sent.push_back({line.Find("name")->Text(), line.Find("properties")->Dump()});
            start = end + 1;
        }
        return sent;
    }

    fs::path folder;
};

TEST_F(AnalyticsHelperTest, EachLaunchReportsItsStartAndTheFirstOneItsFirst) {
    // Read once, before the first launch, so the test also requires the identifier to stay the
    // same through all three. The quotes make it a JSON string for the comparison.
    const std::string device = "\"" + Engine::Device::UniqueId() + "\"";
    // The count an event reports is the number of launches before it, so the first launch sends 0.
    const auto start = [&](int count) {
        return Sent{"session_start", "{\"session_count\":" + std::to_string(count) +
                                         ",\"custom_id\":" + device + "}"};
    };
    const std::vector<std::vector<Sent>> launches = {
        {{"session_first", "{}"}, start(0)},
        {start(1)},
        {start(2)},
    };
    std::vector<Sent> expected;
    for (size_t launch = 0; launch < launches.size(); ++launch) {
        SCOPED_TRACE(launch + 1);
        Relaunch();
        MakeHelper();
        Frame();
        // The file is not emptied between launches, so the expected list grows with it: two events
        // after the first launch, then three, then four.
        expected.insert(expected.end(), launches[launch].begin(), launches[launch].end());
        EXPECT_EQ(Written(), expected);
        // Stored at once: a launch that never closes cleanly still counts.
        Engine::Preferences::Reload();
        // The stored count is one ahead of the reported one: after the first launch it is 1,
        // though the event said 0.
        EXPECT_EQ(Engine::Preferences::GetInt("session_count"), static_cast<int32_t>(launch + 1));
    }
}

TEST_F(AnalyticsHelperTest, OperationsSendTheirNamesAndPropertiesInOrder) {
    auto* helper = MakeHelper();
    Frame();
    // The two events of a first launch are already in the file; counting them here keeps the cases
    // independent of how many there are.
    const size_t startEvents = Written().size();
    struct Case {
        std::function<void(AnalyticsHelper&)> call;
        Sent sent;
    };
    // The operations with an N in their name put the number into the event's name as well as its
    // properties. LevelPartNStarted(5, 2) takes the 2 for the name and sends 5 as level_id. A
    // negative level is sent unchanged.
    const std::vector<Case> cases = {
        {[](auto& h) { h.TutorialStarted(); }, {"tutorial_started", "{}"}},
        {[](auto& h) {
             h.SendEvent("tutorial_step_completed", {{"step", 0 + 1}});
         },
         {"tutorial_step_completed", "{\"step\":1}"}},
        {[](auto& h) { h.SendEvent("custom"); }, {"custom", "{}"}},
        {[](auto& h) { h.TutorialCompleted(); }, {"tutorial_completed", "{}"}},
        {[](auto& h) { h.LevelCompleted(3); }, {"level_completed", "{\"level_id\":3}"}},
        {[](auto& h) { h.LevelStarted(4); }, {"level_started", "{\"level_id\":4}"}},
        {[](auto& h) { h.TutorialNStarted(3); }, {"tutorial_3_started", "{\"number\":3}"}},
        {[](auto& h) { h.TutorialNCompleted(12); }, {"tutorial_12_completed", "{\"number\":12}"}},
        {[](auto& h) { h.LevelFailed(-1); }, {"level_failed", "{\"level_id\":-1}"}},
        {[](auto& h) { h.LevelRestart(2); }, {"level_restart", "{\"level_id\":2}"}},
        {[](auto& h) { h.LevelPartNStarted(5, 2); },
         {"level_part_2_started", "{\"level_id\":5,\"number\":2}"}},
        {[](auto& h) { h.LevelPartNFinished(5, 2); },
         {"level_part_2_finished", "{\"level_id\":5,\"number\":2}"}},
        {[](auto& h) { h.UsedBooster(7); }, {"used_booster", "{\"level_id\":7}"}},
        {[](auto& h) { h.InterstitialStarted("menu"); },
         {"interstitial_started", "{\"placement\":\"menu\"}"}},
        {[](auto& h) { h.InterstitialComplete("menu"); },
         {"interstitial_complete", "{\"placement\":\"menu\"}"}},
        {[](auto& h) { h.RewardedStarted("shop"); },
         {"rewarded_started", "{\"placement\":\"shop\"}"}},
        {[](auto& h) { h.RewardedComplete("shop"); },
         {"rewarded_complete", "{\"placement\":\"shop\"}"}},
        {[](auto& h) { h.BannerStarted(); }, {"banner_started", "{}"}},
        {[](auto& h) { h.BannerCompleted(); }, {"banner_completed", "{}"}},
        {[](auto& h) { h.PurchaseSuccess(); }, {"purchase_success", "{}"}},
        {[](auto& h) { h.PurchaseInappSuccess(); }, {"purchase_inapp_success", "{}"}},
        {[](auto& h) { h.PurchaseSubscriptionSuccess(); }, {"purchase_subscription_success", "{}"}},
        {[](auto& h) { h.SubscriptionShow(); }, {"subscription_show", "{}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.name);
        // No frame runs between the call and the read: once the helper has started, an event
        // reaches the file at once.
        c.call(*helper);
        const auto written = Written();
        // The address difference gives the index of the case, which works only because c is a
        // reference into the vector. The first case, index 0, expects one event more than at the
        // start, so an operation that sent two events or none would fail here.
        ASSERT_EQ(written.size(), startEvents + (&c - cases.data()) + 1);
        EXPECT_EQ(written.back(), c.sent);
    }
}

TEST_F(AnalyticsHelperTest, EventsSentBeforeItStartsAreReportedAfterTheStartInOrder) {
    auto* helper = MakeHelper();
    helper->TutorialStarted();
    helper->SendEvent("tutorial_step_completed", {{"step", 1}});
    EXPECT_EQ(Written(), std::vector<Sent>{});  // nothing before the client is ready
    Frame();
    const auto written = Written();
    // Two events from the start and the two that were held back until the client was ready.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0].name, "session_first");
    EXPECT_EQ(written[1].name, "session_start");
    EXPECT_EQ(written[2], (Sent{"tutorial_started", "{}"}));
    EXPECT_EQ(written[3], (Sent{"tutorial_step_completed", "{\"step\":1}"}));
}

TEST_F(AnalyticsHelperTest, TheSharedInstanceIsTheFirstMadeAndReadsEmptyOnceItsSceneIsGone) {
    EXPECT_EQ(AnalyticsHelper::Instance(), nullptr);  // no helper: callers report nothing
    auto* first = MakeHelper("Main");
    auto* second = MakeHelper("Other");
    // Making a second helper does not replace the first.
    EXPECT_EQ(AnalyticsHelper::Instance(), first);
    Frame();

    // The second helper lives on in its own scene, yet it is not promoted: the shared instance
    // stays empty until another helper is made.
    world()->DestroyScene(first->Owner()->GetScene());
    Frame();
    EXPECT_EQ(AnalyticsHelper::Instance(), nullptr);  // never the freed helper

    // The next one made takes the place, as after the main scene loads again.
    auto* third = MakeHelper("Main again");
    EXPECT_EQ(AnalyticsHelper::Instance(), third);
    // The second helper is still alive, so its address cannot have been reused and the comparison
    // means something. Comparing with the freed first one would prove nothing.
    EXPECT_NE(third, second);
    Relaunch();
    EXPECT_EQ(AnalyticsHelper::Instance(), nullptr);
}

// The endpoint and key: the scene's fields, or the command line's and the
// environment's, which win. The key goes in the request's header and
// nowhere else.
TEST_F(AnalyticsHelperTest, TheConfiguredEndpointGetsTheEventsAndTheKeyStaysOutOfFilesAndLog) {
    // Two servers, so that the one that receives the request shows which endpoint was used.
    Testing::LocalHttpServer fromScene;
    Testing::LocalHttpServer fromCommandLine;
    struct Case {
        Engine::AnalyticsOverrides overrides;
        Testing::LocalHttpServer* server;
        std::string key;
    };
    const std::vector<Case> cases = {
        {{}, &fromScene, "scene-key-123"},
        {{fromCommandLine.BaseUrl() + "/events", "environment-key-456"},
         &fromCommandLine,
         "environment-key-456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Set before the relaunch, so that the new runtime has them from its first frame.
        Engine::AnalyticsClient::SetOverrides(c.overrides);
        Relaunch();
        auto* helper = MakeHelper();
        // Both cases fill in the scene's fields, so in the second one the overrides have to win
        // over real values. They are set before the first frame, when the helper starts.
        helper->serverUrl = fromScene.BaseUrl() + "/events";
        helper->apiKey = "scene-key-123";
        const size_t before = c.server->Events().size();
        // The request crosses a real socket, so the test alternates waiting for traffic with
        // frames of zero length until one arrives. The limit of 2000 rounds turns a request that
        // never comes into a failed assertion instead of a hang.
        for (int i = 0; i < 2000 && c.server->Events().size() == before; ++i) {
            runtime->GetWeb().WaitForTraffic(10);
            Frame(0.0f);
        }
        const auto events = c.server->Events();
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back().authorization, "Bearer " + c.key);
        EXPECT_NE(events.back().body.find("\"session_start\""), std::string::npos);
    }
    // The runtime closes before the folder is searched, so anything it writes on closing is
    // searched too, and before the servers go at the end of the test.
    runtime.reset();
    EXPECT_FALSE(fs::exists(folder / Engine::AnalyticsClient::kLocalFileName));
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const std::string text = Engine::ReadAllText(entry.path().string());
            // Both keys contain "-key-", so one search finds either of them.
            EXPECT_EQ(text.find("-key-"), std::string::npos) << entry.path();
        }
    }
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.text.find("-key-"), std::string::npos) << entry.text;
    }
}

}  // namespace
