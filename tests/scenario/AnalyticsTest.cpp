// The game's own analytics as main runs it: the main scene's sender reports
// each launch into analytics.jsonl in the data folder (no endpoint is set),
// and the shared sender is there while the island runs and gone after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "engine/services/Preferences.h"
#include "game/analytics/AnalyticsHelper.h"
#include "tests/support/GameFixture.h"

namespace {

class AnalyticsTest : public Testing::GameFixture {
protected:
    AnalyticsTest() {
        tutorialDone = true;  // launches, not the tutorial's events
        Engine::Preferences::Reload();
        Engine::Device::ForgetCachedIdentifier();
        Engine::AnalyticsClient::SetOverrides({});
    }
    ~AnalyticsTest() override {
        Shutdown();
        Engine::Preferences::Reload();
        Engine::Device::ForgetCachedIdentifier();
    }

    // "name:session_count" per line, the count only where there is one.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        const std::string path = (folder / Engine::AnalyticsClient::kLocalFileName).string();
        const std::string text = Engine::FileExists(path) ? Engine::ReadAllText(path) : "";
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            const auto line = Engine::ParseJson(text.substr(start, end - start), path);
            const auto* count = line.Find("properties")->Find("session_count");
            events.push_back(line.Find("name")->Text() + (count ? ":" + count->Text() : ""));
            start = end + 1;
        }
        return events;
    }
};

TEST_F(AnalyticsTest, EachLaunchOfTheGameIsInTheLocalFileInOrder) {
    Boot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frame();
    ASSERT_NE(AnalyticsHelper::Instance(), nullptr);
    EXPECT_EQ(Events(), (std::vector<std::string>{"session_first", "session_start:0"}));

    Engine::Preferences::Reload();  // a new process reads the settings again
    Reboot();
    EXPECT_EQ(AnalyticsHelper::Instance(), nullptr);  // the old island's sender is gone
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frame();
    ASSERT_NE(AnalyticsHelper::Instance(), nullptr);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"session_first", "session_start:0", "session_start:1"}));
    ExpectNoErrors();
}

}  // namespace
