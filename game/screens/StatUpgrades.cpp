/*
 * Gives a profile its upgrade ladders and carries their levels through saving and loading. When
 * the component gets its user, the creators listed in its model are turned into ladders, each tied
 * to its stat and set to level 0. SetPayload later moves those same ladders to the saved levels;
 * it makes none, so the user must have been assigned first. BuyNextLevel stands apart from the
 * component and works on one ladder and one economy.
 */
#include "game/screens/StatUpgrades.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/Asset.h"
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
    // The ladders attach to the user's stats, so making them waits until a user is there.
    UserAssigned() += Engine::Delegate<>(this, &UpgradesComponent::OnUserAssigned);
}

namespace {
template <class TLadder, class TCreator>
void MakeLadders(const std::vector<TCreator*>& creators, StatsComponent& stats,
                 std::vector<std::shared_ptr<IStatUpgrades>>& out) {
    for (TCreator* creator : creators) {
        auto ladder = creator->template Create<TLadder>();
        // Initialize must come before SetLevel, which adds the modifier through TargetStat; that
        // pointer is null until Initialize has found the stat.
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

UpgradesComponent::UpgradesState UpgradesComponent::State() const {
    UpgradesState state;
    for (const auto& ladder : StatUpgrades) {
        // The id goes along with the level so that loading finds the ladder by it and does not
        // rely on the order of the creators.
        state.levels.push_back({ladder->Level(), ladder->GetId()});
    }
    return state;
}

SerializableQueue<std::string> UpgradesComponent::GetPayload() const {
    auto payload = Saveable::GetPayload();
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(State()));
    return payload;
}

namespace {
// Finds a readable name for load messages: the ladder is cast to its content, the content's model
// to an asset. If either cast fails, the guid of the id stands in, or "(no id)" when there is
// none.
std::string NameOf(const IStatUpgrades& ladder) {
    const auto* content = dynamic_cast<const Tessel::Backbone::IContent*>(&ladder);
    const auto* creator = content ? dynamic_cast<const Engine::Asset*>(content->Model()) : nullptr;
    return creator ? creator->AssetPath() : ladder.GetId().Guid().value_or("(no id)");
}
}  // namespace

void UpgradesComponent::SetPayload(SerializableQueue<std::string>& payload, ContentTable*) {
    const auto state =
        Tessel::Backbone::TakeRecord<UpgradesState>(payload, "the upgrade levels", State());
    for (size_t i = 0; i < state.levels.size(); ++i) {
        const auto& record = state.levels[i];
        const auto ladder = Tessel::Backbone::FindSavedObject(
            StatUpgrades, record.creatorId,
            fmt::format("the upgrade levels: at $.levels[{}].creatorId", i), "ladder");
        if (!ladder) {
            continue;
        }
        // A level outside the table (damaged file, or fewer levels now)
        // would make every later purchase fail: the nearest level it has.
        const int32_t top = ladder->LevelsAmount();
        // With three level records top is 2: a saved 5 becomes 2, a saved -1 becomes 0, a saved 1
        // stays. An empty table gives top -1, and std::clamp is undefined when its upper bound
        // lies below its lower one, so the level passes unchanged and SetLevel throws for want of
        // a record.
        const int32_t level = top < 0 ? record.level : std::clamp(record.level, 0, top);
        if (level != record.level) {
            Tessel::Backbone::LoadReport::Add(
                Engine::LogLevel::Warning,
                fmt::format("the upgrade levels: at $.levels[{}].level: {} is outside the "
                            "levels of {} (0 to {}); it is set to {}",
                            i, record.level, NameOf(*ladder), top, level));
        }
        try {
            ladder->SetLevel(level);
        } catch (const std::exception& e) {
            // One ladder that cannot take its level keeps the others theirs.
            Tessel::Backbone::LoadReport::Add(
                Engine::LogLevel::Error, fmt::format("the upgrade levels: at $.levels[{}]: {}", i,
                                                     Engine::ExceptionText(e)));
        }
    }
}

void BuyNextLevel(IStatUpgrades& ladder,
                  Tessel::Backbone::Users::Components::EconomicComponent& economy) {
    if (ladder.IsMaxLevel()) {
        return;
    }
    // PassPrice belongs to the current level's record, so it is read before the level rises: a
    // ladder at level 0 pays the price in record 0 to reach level 1.
    economy.Process(Tessel::Economics::Transaction(Tessel::Economics::TransactionKind::Withdraw,
                                                   ladder.PassPrice()));
    ladder.IncreaseLevel();
}

}  // namespace Zembrin::Bramblewick::Users::Upgrades
