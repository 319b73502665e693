#include "game/startup/WelcomeBack.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/reflection/SettingsCheck.h"
#include "game/analytics/AnalyticsHelper.h"

namespace Zembrin::Bramblewick::Startup {

using Users::AwayEarnings::AwayEarningsComponent;
using Users::AwayEarnings::AwayOffer;

namespace {

std::string Filled(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        text.replace(at, key.size(), value);
        at += value.size();
    }
    return text;
}

}  // namespace

std::string AwayTimeText(uint32_t minutes, const std::string& hourUnit,
                         const std::string& minuteUnit) {
    const uint32_t hours = minutes / 60;
    const uint32_t rest = minutes % 60;
    if (hours == 0) {
        return fmt::format("{} {}", rest, minuteUnit);
    }
    if (rest == 0) {
        return fmt::format("{} {}", hours, hourUnit);
    }
    return fmt::format("{} {} {} {}", hours, hourUnit, rest, minuteUnit);
}

void WelcomeBackPopup::Tell(const AwayOffer& offer) {
    if (auto* message = _message.Get()) {
        message->SetText(
            Filled(_messageText, "{time}", AwayTimeText(offer.minutes, _hourUnit, _minuteUnit)));
    }
    if (auto* amount = _amount.Get()) {
        amount->SetText(Filled(_amountText, "{juice}", std::to_string(offer.juice)));
    }
}

void WelcomeBackPopup::CheckSettings(Engine::SettingsReport& report) const {
    if (!_message) {
        report.Problem("_message", "names no text for the message");
    }
    if (!_amount) {
        report.Problem("_amount", "names no text for the juice");
    }
    if (_messageText.find("{time}") == std::string::npos) {
        report.Problem("_messageText", "has no {time}: the player would not see how long");
    }
    if (_amountText.find("{juice}") == std::string::npos) {
        report.Problem("_amountText", "has no {juice}: the player would not see how much");
    }
    if (_hourUnit.empty() || _minuteUnit.empty()) {
        report.Problem(_hourUnit.empty() ? "_hourUnit" : "_minuteUnit", "is empty");
    }
}

std::shared_ptr<AwayEarningsComponent> WelcomeBackNotice::Earnings() const {
    if (!_userCarrier || !_userCarrier->Current) {
        return nullptr;
    }
    return _userCarrier->Current->GetComponent<AwayEarningsComponent>();
}

void WelcomeBackNotice::OnCreate() {
    if (!_userCarrier) {
        return;
    }
    Keep(_userCarrier->AwayChanged.Add({this, &WelcomeBackNotice::HandleAwayChanged}));
    if (auto earnings = Earnings()) {
        earnings->CountTimeAway(Engine::CalendarClock::Current().Now());
    }
}

void WelcomeBackNotice::HandleAwayChanged(bool away) {
    if (auto earnings = Earnings()) {
        if (away) {
            earnings->MarkLeft(Engine::CalendarClock::Current().Now());
        } else {
            // The game was in the background, not stopped: its time is not counted.
            earnings->MarkBack();
        }
    }
}

bool WelcomeBackNotice::Due() const {
    const auto earnings = Earnings();
    return earnings && earnings->Offer().juice > 0 && !_shown;
}

Tessel::UI::Popup* WelcomeBackNotice::Open() {
    auto* popup = MakePopup<WelcomeBackPopup>("offer what the minions brought");
    if (!popup) {
        return nullptr;
    }
    popup->Tell(Earnings()->Offer());
    _shown = popup;
    _taking = popup->TakePressed.Add({this, &WelcomeBackNotice::HandleTake});
    popup->Show().Forget();  // the popup owns its show
    return popup;
}

void WelcomeBackNotice::HandleTake() {
    WelcomeBackPopup* popup = _shown.Get();
    if (!popup || popup->IsClosing()) {
        return;  // a second tap while it goes
    }
    if (auto earnings = Earnings()) {
        const AwayOffer taken = earnings->TakeOffer();
        if (taken.juice > 0 && AnalyticsHelper::Instance()) {
            AnalyticsHelper::Instance()->AwayEarnings(static_cast<int32_t>(taken.juice),
                                                      static_cast<int32_t>(taken.minutes));
        }
    }
    popup->CloseAndDestroySync();
}

void WelcomeBackNotice::CheckSettings(Engine::SettingsReport& report) const {
    CheckNoticeFields<WelcomeBackPopup>(report, "a welcome-back popup");
}

}  // namespace Zembrin::Bramblewick::Startup
