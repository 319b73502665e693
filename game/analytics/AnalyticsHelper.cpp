/*
 * Reports named events with their properties to the analytics client. The reporting methods all go
 * through Send, which queues an event in _early while _client is null and records it with the
 * client afterwards. OnStart sets the client up, reports the session events and then empties the
 * queue. OnCreate offers the helper as the shared one that Instance() returns.
 */
#include "game/analytics/AnalyticsHelper.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/services/Preferences.h"

namespace {

// Weak: reads empty once the helper's scene is gone.
Engine::Ref<AnalyticsHelper>& SharedHelper() {
    // Made on the first call, so it does not depend on the order in which other files' statics are
    // set up.
    static Engine::Ref<AnalyticsHelper> helper;
    return helper;
}

}  // namespace

AnalyticsHelper* AnalyticsHelper::Instance() {
    return SharedHelper().Get();
}

void AnalyticsHelper::OnCreate() {
    // Done at creation, so Instance() can already find the helper before its OnStart has run; what
    // is sent in between waits in _early.
    if (!SharedHelper()) {
        SharedHelper() = this;
    }
}

void AnalyticsHelper::OnStart() {
    Engine::AnalyticsClient* client = Engine::AnalyticsClient::Shared();
    if (!client) {
        // Leaving here keeps _client null, and the stored session count is not raised by this
        // start.
        Engine::Log::Error("Analytics: there is no analytics client to report to", this);
        return;
    }
    client->SetEndpoint(serverUrl);
    client->SetVerbose(true);
    client->SetDevice(Engine::Device::UniqueId());
    client->Start(apiKey);
    // Send tests this pointer, so it is set only once the client has started, yet before the
    // session events: otherwise they would join _early behind the events called earlier.
    _client = client;
    // Must come before SessionStart, which raises the count that this reads. On a new device the
    // count is 0, so session_first goes out, then session_start carries 0 and stores 1.
    SessionFirst();
    SessionStart();
    // Moved to a local first, so the loop never walks the vector that Send appends to; clear()
    // then gives the moved-from member a definite empty state.
    auto early = std::move(_early);
    _early.clear();
    for (auto& [name, properties] : early) {
        Send(name, std::move(properties));
    }
}

void AnalyticsHelper::Send(const std::string& name, Properties properties) {
    if (!_client) {
        // The name is copied into the queue, as the caller's string may be gone by the time
        // OnStart sends it.
        _early.emplace_back(name, std::move(properties));
        return;
    }
    _client->Record(name, properties);
}

void AnalyticsHelper::SessionFirst() {
    if (Engine::Preferences::GetInt(kSessionCountKey, 0) == 0) {
        Send("session_first");
    }
}

void AnalyticsHelper::SessionStart() {
    // The number sent counts the earlier starts, not this one: the third start reports 2 and
    // stores 3.
    const int32_t count = Engine::Preferences::GetInt(kSessionCountKey, 0);
    Properties properties{{"session_count", count}};
    // Kept at once: a start counts even if the game never closes cleanly.
    Engine::Preferences::SetInt(kSessionCountKey, count + 1);
    Engine::Preferences::Save();
    properties.emplace_back("custom_id", Engine::Device::UniqueId());
    Send("session_start", std::move(properties));
}

void AnalyticsHelper::TutorialStarted() {
    Send("tutorial_started");
}

void AnalyticsHelper::SendEvent(const std::string& eventName, const Properties& eventProps) {
    // Send takes its properties by value, so the caller's own are copied and stay as they were.
    Send(eventName, eventProps);
}

void AnalyticsHelper::SendEvent(const std::string& eventName) {
    Send(eventName);
}

void AnalyticsHelper::TutorialCompleted() {
    Send("tutorial_completed");
}

void AnalyticsHelper::LevelStarted(int32_t level_id) {
    Send("level_started", {{"level_id", level_id}});
}

void AnalyticsHelper::LevelCompleted(int32_t level_id) {
    Send("level_completed", {{"level_id", level_id}});
}

void AnalyticsHelper::AwayEarnings(int32_t juice, int32_t minutes) {
    Send("away_earnings", {{"juice", juice}, {"minutes", minutes}});
}

void AnalyticsHelper::TutorialNStarted(int32_t number) {
    // The number goes into the event's name as well as its properties: 3 gives tutorial_3_started
    // with number 3.
    Send(fmt::format("tutorial_{}_started", number), {{"number", number}});
}

void AnalyticsHelper::TutorialNCompleted(int32_t number) {
    Send(fmt::format("tutorial_{}_completed", number), {{"number", number}});
}

void AnalyticsHelper::LevelFailed(int32_t level_id) {
    Send("level_failed", {{"level_id", level_id}});
}

void AnalyticsHelper::LevelRestart(int32_t level_id) {
    Send("level_restart", {{"level_id", level_id}});
}

void AnalyticsHelper::LevelPartNStarted(int32_t level_id, int32_t number) {
    // Only the part is in the name; the level is told by the property. Part 2 of level 5 is
    // level_part_2_started with level_id 5.
    Send(fmt::format("level_part_{}_started", number),
         {{"level_id", level_id}, {"number", number}});
}

void AnalyticsHelper::LevelPartNFinished(int32_t level_id, int32_t number) {
    Send(fmt::format("level_part_{}_finished", number),
         {{"level_id", level_id}, {"number", number}});
}

void AnalyticsHelper::UsedBooster(int32_t level_id) {
    Send("used_booster", {{"level_id", level_id}});
}

void AnalyticsHelper::InterstitialStarted(const std::string& placement) {
    Send("interstitial_started", {{"placement", placement}});
}

void AnalyticsHelper::InterstitialComplete(const std::string& placement) {
    Send("interstitial_complete", {{"placement", placement}});
}

void AnalyticsHelper::RewardedStarted(const std::string& placement) {
    Send("rewarded_started", {{"placement", placement}});
}

void AnalyticsHelper::RewardedComplete(const std::string& placement) {
    Send("rewarded_complete", {{"placement", placement}});
}

void AnalyticsHelper::BannerStarted() {
    Send("banner_started");
}

void AnalyticsHelper::BannerCompleted() {
    Send("banner_completed");
}

void AnalyticsHelper::PurchaseSuccess() {
    Send("purchase_success");
}

void AnalyticsHelper::PurchaseInappSuccess() {
    Send("purchase_inapp_success");
}

void AnalyticsHelper::PurchaseSubscriptionSuccess() {
    Send("purchase_subscription_success");
}

void AnalyticsHelper::SubscriptionShow() {
    Send("subscription_show");
}

void AnalyticsHelper::CheckSettings(Engine::SettingsReport& report) const {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. It is case-sensitive.
    const auto startsWith = [&](const char* start) { return serverUrl.rfind(start, 0) == 0; };
    if (!serverUrl.empty() && !startsWith("http://") && !startsWith("https://")) {
        report.Problem("serverUrl", "an endpoint is an http:// or https:// address, or empty");
    }
}
