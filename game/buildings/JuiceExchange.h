#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/snippets/Popups.h"
#include "game/buildings/BuildingPopups.h"
#include "game/shared/PopupTutorialController.h"

namespace Zembrin::Bramblewick::Users::Buildings {
class BuildingsComponent;
}
namespace Zembrin::Bramblewick::Users::HarvesterContainer {
class HarvesterContainerComponent;
}

namespace Zembrin::Bramblewick::Harvesting {

// The pad beside the juice processor: the character walking on and off it.
// Nothing else that crosses it (a minion, a berry) counts.
class JuiceExchangeZoneView : public Engine::Component {
public:
    Engine::EventView<> Entered() { return _entered; }
    Engine::EventView<> Exited() { return _exited; }

    template <class Self, class V>
    static void Reflect(Self&, V&) {}

protected:
    void OnTriggerEntered(Engine::Volume* other) override;
    void OnTriggerLeft(Engine::Volume* other) override;

private:
    Engine::Event<> _entered;
    Engine::Event<> _exited;
};

// Shows what the player's juice is worth in coins at the processor's rate,
// and exchanges it: whole coins only, the remainder stays juice. Its button
// is dimmed and takes no tap while the juice is worth no coin.
class JuiceExchangePopup : public Tessel::UI::Popup {
public:
    // Coins gained by an exchange.
    Engine::EventView<uint32_t> OnAddGold() { return _onAddGold; }
    // The popup's own guide to its exchange button; may be empty.
    Engine::Ref<Tutorial::PopupTutorialController> TutorialController;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
        v.Field("_exchangeResultText", self._exchangeResultText);
        v.Field("_exchangeRateText", self._exchangeRateText);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_juiceCurrency", self._juiceCurrency);
        v.Field("_goldCurrency", self._goldCurrency);
        v.Field("TutorialController", self.TutorialController);
        v.Field("_exchangeButton", self._exchangeButton);
    }
    template <class M>
    static void Methods(M& m) {
        Popup::Methods(m);
        m.Method("SubmitExchange", &JuiceExchangePopup::SubmitExchange);
    }

    // The juice processor's juice units per coin, read at each call.
    uint32_t CurrentGoldPrice() const;
    // The coins the juice balance is worth now; 0 at a rate of 0.
    uint32_t CountExchangeGoldToJuiceResult() const;
    // Withdraws the juice worth the whole coins, deposits them and empties
    // the container. Both transactions are checked first: if either would
    // be refused (a coin balance at its limit), nothing moves and the
    // container keeps its juice.
    void SubmitExchange();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    // The worth, the rate and whether the button lights, from the balance now.
    void Refresh();

    Engine::Ref<Engine::Text> _exchangeResultText;
    Engine::Ref<Engine::Text> _exchangeRateText;
    // The sell button, for its dimming only: its click is bound in the file.
    Engine::Ref<Buildings::BuyButtonController> _exchangeButton;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Tessel::Economics::Currency* _juiceCurrency = nullptr;
    Tessel::Economics::Currency* _goldCurrency = nullptr;
    std::shared_ptr<Users::Buildings::BuildingsComponent> _buildingsComponent;
    std::shared_ptr<Tessel::Backbone::Users::Components::EconomicComponent> _economicComponent;
    std::shared_ptr<Users::HarvesterContainer::HarvesterContainerComponent>
        _harvesterContainerComponent;
    // What the labels show, so that unchanged numbers write nothing.
    int64_t _shownResult = -1;
    int64_t _shownRate = -1;
    Engine::Event<uint32_t> _onAddGold;
};

}  // namespace Zembrin::Bramblewick::Harvesting
