/*
 * Turns the time a player was away into an offer of juice and pays it out through a popup. The
 * notice counts the time when it is created, says through Due whether an offer waits, and fills
 * and shows the popup in Open. The popup's take button comes back to the notice as an event, and
 * only then is the offer taken from the profile's earnings component. That component holds the
 * offer, so the notice keeps just the open popup and its connection.
 */
#include "game/startup/WelcomeBack.h"

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Localization.h"
#include "engine/reflection/SettingsCheck.h"
#include "game/analytics/AnalyticsHelper.h"

namespace Zembrin::Bramblewick::Startup {

using Users::AwayEarnings::AwayEarningsComponent;
using Users::AwayEarnings::AwayOffer;

std::string AwayTimeText(uint32_t minutes, const std::string& hoursKey,
                         const std::string& minutesKey) {
    using Engine::Localization;
    using Engine::TextArgument;
    const TextArgument hours[] = {TextArgument::Of(minutes / 60)};
    const TextArgument rest[] = {TextArgument::Of(minutes % 60)};
    // Under an hour the hours are left out, which also makes 0 minutes read as zero minutes rather
    // than as an empty text. 120 minutes give the hours alone, and 125 give 2 hours and 5 minutes
    // joined by a space.
    if (minutes < 60) {
        return Localization::Compose(minutesKey, rest);
    }
    if (minutes % 60 == 0) {
        return Localization::Compose(hoursKey, hours);
    }
    return Localization::Compose(hoursKey, hours) + " " + Localization::Compose(minutesKey, rest);
}

void WelcomeBackPopup::Tell(const AwayOffer& offer) {
    // The popup is open only at start, with the settings out of reach, so
    // the time is written once in the language of the moment.
    if (auto* message = _message.Get()) {
        // The time is already composed text, so it goes in as a plain argument rather than as a
        // number.
        message->SetKey(_messageText, Engine::TextArgument::OfPlain(
                                          AwayTimeText(offer.minutes, _hoursText, _minutesText)));
    }
    if (auto* amount = _amount.Get()) {
        amount->SetKey(_amountText, Engine::TextArgument::Of(offer.juice));
    }
}

void WelcomeBackPopup::CheckSettings(Engine::SettingsReport& report) const {
    if (!_message) {
        report.Problem("_message", "names no text for the message");
    }
    if (!_amount) {
        report.Problem("_amount", "names no text for the juice");
    }
    // Pairs each field's name with a pointer to its value, so one loop can report every empty key
    // under the right name.
    const std::pair<const char*, const std::string*> keys[] = {{"_messageText", &_messageText},
                                                               {"_amountText", &_amountText},
                                                               {"_hoursText", &_hoursText},
                                                               {"_minutesText", &_minutesText}};
    for (const auto& [field, key] : keys) {
        if (key->empty()) {
            report.Problem(field, "names no text: the player would be told nothing");
        }
    }
}

// Null when there is no carrier, no current profile or no such component. It is asked anew each
// time, so a changed profile is picked up.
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
    Keep(_userCarrier->AwayChanged().Add({this, &WelcomeBackNotice::HandleAwayChanged}));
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
    // False while the popup is up, so one offer does not open a second popup.
    return earnings && earnings->Offer().juice > 0 && !_shown;
}

Tessel::UI::Popup* WelcomeBackNotice::Open() {
    auto* popup = MakePopup<WelcomeBackPopup>("offer what the minions brought");
    if (!popup) {
        return nullptr;
    }
    // Earnings() is not tested here: Open counts on Due having just been true, which includes a
    // component with an offer.
    popup->Tell(Earnings()->Offer());
    _shown = popup;
    _taking = popup->TakePressed().Add({this, &WelcomeBackNotice::HandleTake});
    popup->Show().Forget();  // the popup owns its show
    return popup;
}

void WelcomeBackNotice::HandleTake() {
    WelcomeBackPopup* popup = _shown.Get();
    if (!popup || popup->IsClosing()) {
        return;  // a second tap while it goes
    }
    if (auto earnings = Earnings()) {
        // The amounts for analytics come from what was really taken, not from what the popup
        // showed when it opened.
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
