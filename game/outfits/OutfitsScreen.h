#pragma once

#include <cstdint>
#include <memory>

#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/snippets/Popups.h"
#include "game/outfits/Outfits.h"

namespace Zembrin::Bramblewick::Outfits {

// The outfit screen: a popup whose blocks are placed in its file.
class OutfitsPopup final : public Tessel::UI::Popup {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
    }
    template <class M>
    static void Methods(M& m) {
        Popup::Methods(m);
    }
};

enum class OutfitBlockState : int32_t { Locked = 0, Unlocked = 1, Selected = 2 };

// One hoover outfit on the outfit screen: locked with its price until
// bought, framed while worn. A click buys it if it can be paid, and wears it.
class HoverOutfitBlock final : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_selectionBorder", self._selectionBorder);
        v.Field("_lockingOverlay", self._lockingOverlay);
        v.Field("_priceText", self._priceText);
        v.Field("_hoverOutfit", self._hoverOutfit);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_unableToBuyButtonAlpha", self._unableToBuyButtonAlpha);
        v.Field("_buyButtonUiGroup", self._buyButtonUiGroup);
        v.Field("_buyButton", self._buyButton);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("HandleClick", &HoverOutfitBlock::HandleClick);
    }

    Tessel::Backbone::Reactive<OutfitBlockState>& State() { return _state; }
    bool CanBuy() const;
    float CurrentBuyButtonAlpha() const { return CanBuy() ? 1.0f : _unableToBuyButtonAlpha; }
    const std::shared_ptr<Hoovers::HoverOutfit>& Outfit() const { return _outfit; }

    OutfitBlockState GetState() const;
    void HandleStateChange(OutfitBlockState state);
    void HandleHoverOutfitChange(std::shared_ptr<Hoovers::HoverOutfit> outfit);
    // Bound to the click of the block's button.
    void HandleClick();

protected:
    void OnStart() override;

private:
    // The button's look again, when the balance may have changed.
    void HandleBalanceChange() { HandleStateChange(_state.Value()); }
    // A price edited while the game runs shows at once.
    void HandleTuningEdit(Engine::Asset&) { HandleBalanceChange(); }

    Engine::Ref<Engine::SceneObject> _selectionBorder;
    Engine::Ref<Engine::SceneObject> _lockingOverlay;
    Engine::Ref<Engine::Text> _priceText;
    Hoovers::HoverOutfitCreator* _hoverOutfit = nullptr;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    float _unableToBuyButtonAlpha = 0.5f;
    Engine::Ref<Engine::UiGroup> _buyButtonUiGroup;
    Engine::Ref<Engine::Button> _buyButton;
    Tessel::Backbone::Reactive<OutfitBlockState> _state{OutfitBlockState::Locked};
    std::shared_ptr<Users::OutfitsComponent> _outfitsComponent;
    std::shared_ptr<Tessel::Backbone::Users::Components::EconomicComponent> _economicComponent;
    std::shared_ptr<Hoovers::HoverOutfit> _outfit;
};

}  // namespace Zembrin::Bramblewick::Outfits
