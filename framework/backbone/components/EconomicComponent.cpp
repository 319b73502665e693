/*
 * Gives a profile its balances, saves and restores them, and pays currency rewards into them. When
 * the model is set, the component takes a copy of the creator's account and passes that account's
 * transaction event on as its own. Saving wraps the account's state in one record, and loading
 * pastes such a record over the account.
 */
#include "framework/backbone/components/EconomicComponent.h"

namespace Zembrin::Tessel::Backbone::Users::Components {

std::shared_ptr<IContent> EconomicComponentCreator::CreateConcreteInstance() {
    return std::make_shared<EconomicComponent>();
}

EconomicComponent::EconomicComponent() {
    ModelSet() += Engine::Delegate<>(this, &EconomicComponent::OnModelSet);
}

// The body runs before the members are destroyed, so Account still exists when the relay is taken
// off.
EconomicComponent::~EconomicComponent() {
    Account.TransactionProcessed.Remove(this, &EconomicComponent::Relay);
}

void EconomicComponent::OnModelSet() {
    const auto& creator = *SpecificModel();
    Account = creator.Account().CopyAccount(creator.GetCurrenciesCollection());
    // Subscribed after the assignment, so the relay is attached to the account as it stands with
    // the copied balances.
    Account.TransactionProcessed += Engine::Delegate<>(this, &EconomicComponent::Relay);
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
    const auto state = TakeRecord<EconomicComponentState>(payload, "the balances");
    state.accountState.Paste(Account, caretaker ? caretaker->GetCurrenciesCollection() : nullptr);
}

}  // namespace Zembrin::Tessel::Backbone::Users::Components

namespace Zembrin::Tessel::Backbone::Users::Rewards {

void CurrencyReward::ApplyReward(User& user) {
    // Throws InvalidOperation before anything is paid when the profile has no EconomicComponent.
    user.GetComponent<Components::EconomicComponent>()->Process(
        Economics::Transaction(Economics::TransactionKind::Deposit, _currencyVolume));
}

}  // namespace Zembrin::Tessel::Backbone::Users::Rewards
