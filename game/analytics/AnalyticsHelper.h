#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/objects/Component.h"

namespace Engine {
class SettingsReport;
}

// The one component that reports the game's product events to the
// analytics client; everything else calls it through Instance(). When it
// starts it reports the application's start (and a device's first start).
// An operation called before it has started is kept and reported right
// after the start's own events, in the order called.
class AnalyticsHelper : public Engine::Component {
public:
    using Properties = Engine::AnalyticsProperties;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("apiKey", self.apiKey);
        v.Field("serverUrl", self.serverUrl);
    }

    // Handed to the client when it starts; never written to a file or the log.
    std::string apiKey;
    // Where the events are sent; empty keeps them in analytics.jsonl in the
    // data folder. The command line and the environment may set both.
    std::string serverUrl;

    // The first helper made, while it lives; null once it is gone (then the
    // next helper made takes its place).
    static AnalyticsHelper* Instance();

    void SessionFirst();
    void SessionStart();
    void TutorialStarted();
    void SendEvent(const std::string& eventName, const Properties& eventProps);
    void SendEvent(const std::string& eventName);
    void TutorialCompleted();
    void LevelStarted(int32_t level_id);
    void LevelCompleted(int32_t level_id);
    // The juice the minions brought while the player was away, as it is
    // taken, and over how many minutes.
    void AwayEarnings(int32_t juice, int32_t minutes);
    void TutorialNStarted(int32_t number);
    void TutorialNCompleted(int32_t number);
    void LevelFailed(int32_t level_id);
    void LevelRestart(int32_t level_id);
    void LevelPartNStarted(int32_t level_id, int32_t number);
    void LevelPartNFinished(int32_t level_id, int32_t number);
    void UsedBooster(int32_t level_id);
    void InterstitialStarted(const std::string& placement);
    void InterstitialComplete(const std::string& placement);
    void RewardedStarted(const std::string& placement);
    void RewardedComplete(const std::string& placement);
    void BannerStarted();
    void BannerCompleted();
    void PurchaseSuccess();
    void PurchaseInappSuccess();
    void PurchaseSubscriptionSuccess();
    void SubscriptionShow();

    // The stored count of application starts on this device.
    static constexpr const char* kSessionCountKey = "session_count";

    void CheckSettings(Engine::SettingsReport& report) const;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void Send(const std::string& name, Properties properties = {});

    Engine::AnalyticsClient* _client = nullptr;  // the runtime's, once started
    std::vector<std::pair<std::string, Properties>> _early;
};
