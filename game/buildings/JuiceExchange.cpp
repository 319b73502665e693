#include "game/buildings/JuiceExchange.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Movement.h"

namespace Zembrin::Bramblewick::Harvesting {

using Tessel::Economics::Transaction;
using Tessel::Economics::TransactionKind;

namespace {
bool IsTheCharacter(Engine::Volume* other) {
    return other && other->GetComponent<CharacterMovementController>();
}
}  // namespace

void JuiceExchangeZoneView::OnTriggerEntered(Engine::Volume* other) {
    if (IsTheCharacter(other)) {
        _entered.Raise();
    }
}

void JuiceExchangeZoneView::OnTriggerLeft(Engine::Volume* other) {
    if (IsTheCharacter(other)) {
        _exited.Raise();
    }
}

void JuiceExchangePopup::OnCreate() {
    if (!_userCarrier || !_userCarrier->Current) {
        Engine::Log::Error("The exchange popup has no profile to exchange for", this);
        return;
    }
    const auto& user = *_userCarrier->Current;
    _buildingsComponent = user.GetComponent<Users::Buildings::BuildingsComponent>();
    _economicComponent =
        user.GetComponent<Tessel::Backbone::Users::Components::EconomicComponent>();
    _harvesterContainerComponent =
        user.GetComponent<Users::HarvesterContainer::HarvesterContainerComponent>();
    // Shown as it is from the start: a guide asks whether its button lights.
    Refresh();
}

uint32_t JuiceExchangePopup::CurrentGoldPrice() const {
    if (!_buildingsComponent || !_buildingsComponent->JuiceProcessor()) {
        return 0;
    }
    return _buildingsComponent->JuiceProcessor()->JuiceToGoldRatio();
}

uint32_t JuiceExchangePopup::CountExchangeGoldToJuiceResult() const {
    const uint32_t ratio = CurrentGoldPrice();
    if (ratio == 0 || !_economicComponent || !_juiceCurrency) {
        return 0;
    }
    return (*_economicComponent)[*_juiceCurrency] / ratio;
}

void JuiceExchangePopup::OnFrame() {
    Refresh();
}

void JuiceExchangePopup::Refresh() {
    const int64_t result = CountExchangeGoldToJuiceResult();
    const int64_t rate = CurrentGoldPrice();
    if (_exchangeResultText && result != _shownResult) {
        _exchangeResultText->SetNumber(result);
        _shownResult = result;
    }
    if (_exchangeRateText && rate != _shownRate) {
        _exchangeRateText->SetNumber(rate);
        _shownRate = rate;
    }
    // Nothing to sell: a tap would only empty the backpack for no coin. But a
    // full backpack is always emptied here (its juice stays in the balance),
    // or a save whose balance is below its backpack would stop the hoover
    // for good.
    if (_exchangeButton) {
        const bool full = _harvesterContainerComponent &&
                          _harvesterContainerComponent->CanAdd(1) ==
                              Users::HarvesterContainer::HarvesterContainerAddingResult::Unable;
        _exchangeButton->SetIsClickable(result != 0 || full);
    }
}

namespace {
// Whether the account would take the transaction as it stands now.
bool WouldSucceed(const Tessel::Economics::EconomicAccount& account,
                  const Transaction& transaction) {
    for (const auto& currencyAccount : account.Accounts()) {
        if (currencyAccount.GetCurrency() == transaction.Content().currency) {
            return currencyAccount.CanProcessSuccessful(transaction);
        }
    }
    return false;
}
}  // namespace

void JuiceExchangePopup::SubmitExchange() {
    if (!_economicComponent || !_harvesterContainerComponent || !_juiceCurrency || !_goldCurrency) {
        Engine::Log::Error("The exchange popup lacks its profile or its currencies", this);
        return;
    }
    const uint32_t coins = CountExchangeGoldToJuiceResult();
    const uint32_t ratio = CurrentGoldPrice();
    // coins x ratio never exceeds the juice balance, so it fits in 32 bits.
    const Transaction withdraw(TransactionKind::Withdraw, _juiceCurrency, coins * ratio);
    const Transaction deposit(TransactionKind::Deposit, _goldCurrency, coins);
    if (!WouldSucceed(_economicComponent->Account, withdraw) ||
        !WouldSucceed(_economicComponent->Account, deposit)) {
        Engine::Log::Warning(fmt::format("The exchange of {} juice for {} coins was refused: "
                                         "nothing was exchanged",
                                         coins * ratio, coins),
                             this);
        return;
    }
    _economicComponent->Process(withdraw);
    _economicComponent->Process(deposit);
    if (coins != 0) {
        _onAddGold.Raise(coins);
    }
    _harvesterContainerComponent->Clear();
}

}  // namespace Zembrin::Bramblewick::Harvesting
