/*
 * Keeps a text in step with one account balance in two stages. A processed transaction only copies
 * the balance into _currentVolume, and the late frame writes the text if that differs from
 * _lastAppliedVolume. Derived views supply the account through GetTarget, which is asked once, at
 * creation.
 */
#include "framework/backbone/components/CurrencyViews.h"

#include <string>

#include "engine/core/Exceptions.h"
#include "framework/backbone/components/EconomicComponent.h"

namespace Zembrin::Tessel::Economic::UI {

void CurrencyView::OnCreate() {
    _target = GetTarget();
    if (!_target || !_currency) {
        throw Engine::InvalidOperation("The currency view has no account or currency");
    }
    ReadBalance();
    // Applied directly because both volumes start at 0: a zero balance would look already shown
    // and the late frame would never write it.
    Apply();
    Keep(_target->TransactionProcessed().Add(this, &CurrencyView::ReadBalance));
}

void CurrencyView::OnLateFrame() {
    if (_lastAppliedVolume != _currentVolume) {
        Apply();
    }
}

void CurrencyView::ReadBalance() {
    _currentVolume = (*_target)[*_currency];
}

void CurrencyView::Apply() {
    if (_text) {
        _text->SetNumber(_currentVolume);
    }
    _lastAppliedVolume = _currentVolume;
}

std::shared_ptr<Economics::EconomicAccount> UserCarrierCurrencyView::GetTarget() {
    using Backbone::Users::Components::EconomicComponent;
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::InvalidOperation("The currency view's carrier has no profile");
    }
    auto economic = _userCarrier->Current->GetComponent<EconomicComponent>();
    if (!economic) {
        throw Engine::InvalidOperation("The profile has no economic component");
    }
    // Shares ownership with the component that holds the account.
    return std::shared_ptr<Economics::EconomicAccount>(economic, &economic->Account);
}

}  // namespace Zembrin::Tessel::Economic::UI
