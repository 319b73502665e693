#pragma once

#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Event.h"
#include "engine/objects/Object.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/snippets/Popups.h"
#include "game/buildings/AwayEarnings.h"
#include "game/startup/SaveNotice.h"

namespace Engine {
class SettingsReport;
}

namespace Zembrin::Bramblewick::Startup {

// "1 h 5 min", "2 h", "45 min": how long the minions worked, in few letters,
// from the texts of the hours ("{0} h") and the minutes ("{0} min").
std::string AwayTimeText(uint32_t minutes, const std::string& hoursKey,
                         const std::string& minutesKey);

// Tells the player what the minions brought while they were away, with a
// button that takes it.
class WelcomeBackPopup : public Tessel::UI::Popup {
public:
    // The take button was pressed.
    Engine::EventView<> TakePressed() { return _takePressed; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
        v.Field("_message", self._message);
        v.Field("_amount", self._amount);
        v.Field("_messageText", self._messageText);
        v.Field("_amountText", self._amountText);
        v.Field("_hoursText", self._hoursText);
        v.Field("_minutesText", self._minutesText);
    }
    template <class M>
    static void Methods(M& m) {
        Popup::Methods(m);
        m.Method("Take", &WelcomeBackPopup::Take);
    }

    // The message with the time away in it ("{0}"), and the juice ("{0}")
    // in large letters under it; each field names a text by key.
    void Tell(const Users::AwayEarnings::AwayOffer& offer);
    void Take() { _takePressed.Raise(); }

    void CheckSettings(Engine::SettingsReport& report) const;

private:
    Engine::Ref<Engine::Text> _message;
    Engine::Ref<Engine::Text> _amount;
    std::string _messageText;
    std::string _amountText;
    std::string _hoursText;
    std::string _minutesText;
    Engine::Event<> _takePressed;
};

// Counts the time the player was away as the island starts (the minions'
// offer, Users::AwayEarnings), notes when the player leaves again, and
// opens the welcome-back popup while an offer waits: the juice goes into
// the balance only when its button is pressed, and a game stopped before
// that keeps the offer for its next start.
class WelcomeBackNotice : public StartupNotice {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        StartupNotice::Reflect(self, v);
    }

    void CheckSettings(Engine::SettingsReport& report) const;
    // The popup while it is open.
    WelcomeBackPopup* Popup() const { return _shown.Get(); }

    bool Due() const override;
    Tessel::UI::Popup* Open() override;

protected:
    void OnCreate() override;

private:
    std::shared_ptr<Users::AwayEarnings::AwayEarningsComponent> Earnings() const;
    void HandleAwayChanged(bool away);
    void HandleTake();

    Engine::Ref<WelcomeBackPopup> _shown;
    Engine::Connection _taking;
};

}  // namespace Zembrin::Bramblewick::Startup
