/*
 * Builds the stats once a model is set. Both constructors just subscribe to ModelSet;
 * StatsComponent's handler asks the stats creator for a container, and the container's own handler
 * fills it from the creator's records.
 */
#include "framework/backbone/stats/Stats.h"

namespace ZembrinGames::Tessel::Stats {

std::shared_ptr<Zembrin::Tessel::Backbone::IContent>
StatsContainerCreator::CreateConcreteInstance() {
    return std::make_shared<StatsContainer>();
}

StatsContainer::StatsContainer() {
    ModelSet() += Engine::Delegate<>(this, &StatsContainer::OnModelSet);
}

void StatsContainer::OnModelSet() {
    const auto& creator = *SpecificModel();
    // The list ends up with float stats first, then signed, then unsigned, each group in the
    // creator's order.
    for (const auto& data : creator.FloatStats()) {
        _stats.push_back(data.Create());
    }
    for (const auto& data : creator.IntStats()) {
        _stats.push_back(data.Create());
    }
    for (const auto& data : creator.UintStats()) {
        _stats.push_back(data.Create());
    }
}

}  // namespace ZembrinGames::Tessel::Stats

namespace Zembrin::Tessel::Backbone::Users::Components {

std::shared_ptr<IContent> StatsComponentCreator::CreateConcreteInstance() {
    return std::make_shared<StatsComponent>();
}

StatsComponent::StatsComponent() {
    ModelSet() += Engine::Delegate<>(this, &StatsComponent::OnModelSet);
}

void StatsComponent::OnModelSet() {
    auto* creator = SpecificModel()->StatsCreator();
    // Checked before the assignment, so Stats is still null when this throws.
    if (!creator) {
        throw Engine::NullReference("The stats component's creator names no stats creator");
    }
    Stats = creator->Create<ZembrinGames::Tessel::Stats::StatsContainer>();
}

}  // namespace Zembrin::Tessel::Backbone::Users::Components
