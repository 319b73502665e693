#include "game/screens/StatUpgrades.h"

#include "framework/backbone/components/EconomicComponent.h"

namespace Zembrin::Bramblewick::Users::Upgrades {

using Tessel::Backbone::IContent;
using Tessel::Backbone::Users::Components::StatsComponent;

std::shared_ptr<IContent> FloatStatUpgradesCreator::CreateConcreteInstance() {
    return std::make_shared<FloatStatUpgrades>();
}
std::shared_ptr<IContent> IntStatUpgradesCreator::CreateConcreteInstance() {
    return std::make_shared<IntStatUpgrades>();
}
std::shared_ptr<IContent> UintStatUpgradesCreator::CreateConcreteInstance() {
    return std::make_shared<UintStatUpgrades>();
}
std::shared_ptr<IContent> UpgradesComponentCreator::CreateConcreteInstance() {
    return std::make_shared<UpgradesComponent>();
}

UpgradesComponent::UpgradesComponent() {
    UserAssigned += Engine::Delegate<>(this, &UpgradesComponent::OnUserAssigned);
}

namespace {
template <class TLadder, class TCreator>
void MakeLadders(const std::vector<TCreator*>& creators, StatsComponent& stats,
                 std::vector<std::shared_ptr<IStatUpgrades>>& out) {
    for (TCreator* creator : creators) {
        auto ladder = creator->template Create<TLadder>();
        ladder->Initialize(stats);
        ladder->SetLevel(0);
        out.push_back(std::move(ladder));
    }
}
}  // namespace

void UpgradesComponent::OnUserAssigned() {
    auto stats = GetUser()->GetComponent<StatsComponent>();
    const auto& creator = *SpecificModel();
    // Integer ladders first, then float, then unsigned.
    MakeLadders<IntStatUpgrades>(creator.IntStatUpgradesCreators(), *stats, StatUpgrades);
    MakeLadders<FloatStatUpgrades>(creator.FloatStatUpgradesCreators(), *stats, StatUpgrades);
    MakeLadders<UintStatUpgrades>(creator.UintStatUpgradesCreators(), *stats, StatUpgrades);
}

SerializableQueue<std::string> UpgradesComponent::GetPayload() const {
    auto payload = Saveable::GetPayload();
    UpgradesState state;
    for (const auto& ladder : StatUpgrades) {
        state.levels.push_back({ladder->Level(), ladder->GetId()});
    }
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
    return payload;
}

void UpgradesComponent::SetPayload(SerializableQueue<std::string>& payload, ContentTable*) {
    const auto state = ::Tessel::Core::Backbone::Serializer::Deserialize<UpgradesState>(
        payload.Dequeue(), "the upgrade levels");
    for (const auto& record : state.levels) {
        for (const auto& ladder : StatUpgrades) {
            if (ladder->GetId() == record.creatorId) {
                ladder->SetLevel(record.level);
                break;
            }
        }
    }
}

void BuyNextLevel(IStatUpgrades& ladder,
                  Tessel::Backbone::Users::Components::EconomicComponent& economy) {
    if (ladder.IsMaxLevel()) {
        return;
    }
    economy.Process(Tessel::Economics::Transaction(Tessel::Economics::TransactionKind::Withdraw,
                                                   ladder.PassPrice()));
    ladder.IncreaseLevel();
}

}  // namespace Zembrin::Bramblewick::Users::Upgrades
