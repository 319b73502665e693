#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/economics/Economics.h"

namespace Zembrin::Bramblewick::Screens {

// A button that offers something for a price: dimmed and deaf while the
// player cannot pay, its click heard and passed on.
class BuyButtonController : public Engine::Component {
public:
    // Raised after the click sound, for whoever sells through this button.
    Engine::Event<> Clicked;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_canvasGroup", self._canvasGroup);
        v.Field("_unclickableOpacity", self._unclickableOpacity);
        v.Field("_clickableOpacity", self._clickableOpacity);
        v.Field("_labelText", self._labelText);
        v.Field("_currencyIcon", self._currencyIcon);
        v.Field("_priceText", self._priceText);
        v.Field("_shadow", self._shadow);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("HandleClick", &BuyButtonController::HandleClick);
    }

    bool IsClickable() const { return _isClickable; }
    float CurrentOpacity() const { return _isClickable ? _clickableOpacity : _unclickableOpacity; }
    Engine::Text* LabelText() const { return _labelText.Get(); }

    void SetIsClickable(bool state);
    void SetPrice(const Tessel::Economics::CurrencyVolume& price);
    // Bound to the click of the button under it.
    void HandleClick();

private:
    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    float _unclickableOpacity = 0.7f;
    float _clickableOpacity = 1.0f;
    Engine::Ref<Engine::Text> _labelText;
    Engine::Ref<Engine::Image> _currencyIcon;
    Engine::Ref<Engine::Text> _priceText;
    Engine::Ref<Engine::TextShadow> _shadow;
    bool _isClickable = false;
};

// The upgrades screen's button: the price while a level is left to buy, a
// maxed look once every level is bought.
class UpgradesBuyButtonController final : public BuyButtonController {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuyButtonController::Reflect(self, v);
        v.Field("_priceContainer", self._priceContainer);
        v.Field("_maxedContainer", self._maxedContainer);
    }
    template <class M>
    static void Methods(M& m) {
        BuyButtonController::Methods(m);
    }

    void SetPriceState(bool isMaxLevel);

private:
    Engine::Ref<Engine::SceneObject> _priceContainer;
    Engine::Ref<Engine::SceneObject> _maxedContainer;
};

}  // namespace Zembrin::Bramblewick::Screens
