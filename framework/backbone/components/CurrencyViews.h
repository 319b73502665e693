#pragma once

#include <cstdint>
#include <memory>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/economics/Economics.h"

namespace Zembrin::Tessel::Economic::UI {

// A text that shows one balance of an account and follows it, rewriting the
// text at most once a frame however many transactions the frame has.
class CurrencyView : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_text", self._text);
        v.Field("_currency", self._currency);
    }

protected:
    // The account to observe; what holds it stays alive with the view.
    virtual std::shared_ptr<Economics::EconomicAccount> GetTarget() = 0;

    void OnCreate() override;
    void OnLateFrame() override;

private:
    void ReadBalance();
    void Apply();

    Engine::Ref<Engine::Text> _text;
    Economics::Currency* _currency = nullptr;
    std::shared_ptr<Economics::EconomicAccount> _target;
    int64_t _lastAppliedVolume = 0;
    int64_t _currentVolume = 0;
};

// Follows a balance of the carrier's current profile (the one current when
// the view is made).
class UserCarrierCurrencyView final : public CurrencyView {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        CurrencyView::Reflect(self, v);
        v.Field("_userCarrier", self._userCarrier);
    }

protected:
    std::shared_ptr<Economics::EconomicAccount> GetTarget() override;

private:
    Backbone::Users::UserCarrier* _userCarrier = nullptr;
};

}  // namespace Zembrin::Tessel::Economic::UI
