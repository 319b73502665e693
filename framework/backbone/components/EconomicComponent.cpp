/*
 * Holds a profile's currency balances and decides which changes are progress worth noting. Once
 * the model is set, the creator's account is copied and Relay subscribed to it; Relay then
 * compares the balances with the amounts in _seen, notes progress if needed and passes the event
 * on. Saving and loading carry the same account through one serialized queue entry.
 */
#include "framework/backbone/components/EconomicComponent.h"

#include <algorithm>

#include <fmt/format.h>

namespace Zembrin::Tessel::Backbone::Users::Components {

std::shared_ptr<IContent> EconomicComponentCreator::CreateConcreteInstance() {
    return std::make_shared<EconomicComponent>();
}

EconomicComponent::EconomicComponent() {
    ModelSet() += Engine::Delegate<>(this, &EconomicComponent::OnModelSet);
}

EconomicComponent::~EconomicComponent() {
    Account.TransactionProcessed().Remove(this, &EconomicComponent::Relay);
}

// The opening amounts go into _seen so that the first transaction is measured against them;
// otherwise each account would be met as new and its first change go unnoted.
void EconomicComponent::OnModelSet() {
    const auto& creator = *SpecificModel();
    Account = creator.Account().CopyAccount(creator.GetCurrenciesCollection());
    Account.TransactionProcessed() += Engine::Delegate<>(this, &EconomicComponent::Relay);
    for (const auto& account : Account.Accounts()) {
        _seen.emplace_back(account.GetCurrency(), account.Amount());
    }
}

void EconomicComponent::Process(const Transaction& transaction) {
    Account.Process(transaction);
    // A free purchase lowers no balance, so the comparison in Relay cannot detect it. Deposits are
    // left to that comparison.
    if (transaction.IsWithdraw()) {
        NoteProgress();  // a purchase, even a free one
    }
}

void EconomicComponent::Relay() {
    if (MovedProgress()) {
        NoteProgress();
    }
    _transactionProcessed.Raise();
}

// Asking also updates _seen, so a second call with no change between returns false. The loop goes
// on after moved is true, as stopping early would leave old amounts to be counted later.
bool EconomicComponent::MovedProgress() {
    const auto& frequent = SpecificModel()->FrequentIncome();
    bool moved = false;
    for (const auto& account : Account.Accounts()) {
        auto seen = std::find_if(_seen.begin(), _seen.end(),
                                 [&](const auto& s) { return s.first == account.GetCurrency(); });
        if (seen == _seen.end()) {
            // An account put in since (Account was assigned): watched from now on.
            _seen.emplace_back(account.GetCurrency(), account.Amount());
            continue;
        }
        const uint32_t was = std::exchange(seen->second, account.Amount());
        const bool rose = account.Amount() > was;
        const bool fell = account.Amount() < was;
        const bool isFrequent =
            std::find(frequent.begin(), frequent.end(), account.GetCurrency()) != frequent.end();
        // A frequent currency going from 10 to 15 leaves moved as it was, while 15 to 10 sets it;
        // for other currencies both do.
        moved = moved || fell || (rose && !isFrequent);
    }
    return moved;
}

SerializableQueue<std::string> EconomicComponent::GetPayload() const {
    auto payload = Saveable::GetPayload();
    EconomicComponentState state;
    state.accountState = Account.GetState();
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
    return payload;
}

void EconomicComponent::SetPayload(SerializableQueue<std::string>& payload,
                                   ContentTable* caretaker) {
    EconomicComponentState now;
    now.accountState = Account.GetState();
    auto state = TakeRecord<EconomicComponentState>(payload, "the balances", std::move(now));
    auto& records = state.accountState.accountStates;
    size_t i = 0;
    // The counter i is captured by reference and grows for removed records too, so messages give
    // positions in the saved list: with record 1 dropped, the next is still reported as 2.
    std::erase_if(records, [&](const Economics::CurrencyAccountState& record) {
        const size_t at = i++;
        const auto& guid = record.currencyId.Guid();
        if (!guid || guid->empty()) {
            LoadReport::Add(Engine::LogLevel::Error,
                            fmt::format("the balances: at $.accountState.accountStates[{}]."
                                        "currencyId: no currency is named; that record is left out",
                                        at));
            return true;
        }
        if (!Account.Contains(record.currencyId)) {
            // Kept unused and written back: a currency this version does not hold.
            LoadReport::Note(fmt::format(
                "the balances: at $.accountState.accountStates[{}].currencyId: {} names no "
                "currency the player holds; the balance is kept unused and saved again",
                at, *guid));
        }
        return false;
    });
    state.accountState.Paste(Account, caretaker ? caretaker->GetCurrenciesCollection() : nullptr);
}

}  // namespace Zembrin::Tessel::Backbone::Users::Components

namespace Zembrin::Tessel::Backbone::Users::Rewards {

void CurrencyReward::ApplyReward(User& user) {
    user.GetComponent<Components::EconomicComponent>()->Process(
        Economics::Transaction(Economics::TransactionKind::Deposit, _currencyVolume));
}

}  // namespace Zembrin::Tessel::Backbone::Users::Rewards
