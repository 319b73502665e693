/*
 * Makes the player's buildings from their creators, writes their levels into the save and reads
 * them back, and reports bought home levels to analytics. Setting the creator on the buildings
 * component makes every building, so that must come before State or SetPayload, which use the
 * buildings without a null check. A purchase raises LevelChanged and then LevelIncreased, while
 * loading raises neither, so a loaded home level is not reported.
 */
#include "game/buildings/Buildings.h"

#include "engine/core/Log.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "game/analytics/AnalyticsHelper.h"

namespace Zembrin::Bramblewick::Content::Buildings {

std::shared_ptr<IContent> HomeBuildingCreator::CreateConcreteInstance() {
    return std::make_shared<HomeBuilding>();
}
std::shared_ptr<IContent> JuiceProcessorBuildingCreator::CreateConcreteInstance() {
    return std::make_shared<JuiceProcessorBuilding>();
}
std::shared_ptr<IContent> MinionBuildingCreator::CreateConcreteInstance() {
    return std::make_shared<MinionBuilding>();
}
std::shared_ptr<IContent> ShopBuildingCreator::CreateConcreteInstance() {
    return std::make_shared<ShopBuilding>();
}

HomeBuilding::HomeBuilding() {
    // LevelIncreased, not LevelChanged: SetLevel alone also raises LevelChanged, and only a
    // purchase may be reported.
    LevelIncreased() += Engine::Delegate<>(this, &HomeBuilding::OnLevelIncreased);
}

void HomeBuilding::OnLevelIncreased() {
    // Purchases during the tutorial report nothing.
    using Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
    const HomeBuildingCreator* creator = SpecificModel();
    UserCarrier* carrier = creator ? creator->GetUserCarrier() : nullptr;
    if (!carrier || !carrier->Current) {
        return;
    }
    const auto& components = carrier->Current->Components();
    for (const auto& component : components) {
        if (auto* tutorial = dynamic_cast<TutorialComponent*>(component.get())) {
            if (tutorial->IsFinished().Value()) {
                ReportHomeLevel(Level());
            }
            // The first tutorial component found decides. A profile that has none reports nothing,
            // just like one whose tutorial is unfinished.
            return;
        }
    }
}

void HomeBuilding::ReportHomeLevel(uint32_t level) {
    if (auto* analytics = AnalyticsHelper::Instance()) {
        // The level is already the new one here: buying level 3 from level 2 sends completed 2,
        // then started 3.
        analytics->LevelCompleted(static_cast<int32_t>(level) - 1);
        analytics->LevelStarted(static_cast<int32_t>(level));
    }
}

JuiceProcessorBuilding::JuiceProcessorBuilding() {
    // The handler sets level 1 once the creator is set. A saved level read afterwards replaces it.
    ModelSet() += Engine::Delegate<>(this, &JuiceProcessorBuilding::OnModelSet);
}

}  // namespace Zembrin::Bramblewick::Content::Buildings

namespace Zembrin::Bramblewick::Users::Buildings {

std::shared_ptr<IContent> BuildingsComponentCreator::CreateConcreteInstance() {
    return std::make_shared<BuildingsComponent>();
}

BuildingsComponent::BuildingsComponent() {
    // The creator names the buildings to make and is not there yet during construction, so making
    // them waits for this event.
    ModelSet() += Engine::Delegate<>(this, &BuildingsComponent::OnModelSet);
}

void BuildingsComponent::GuideShowing() {
    if (!_shop) {
        Engine::Log::Warning("A guide shows, but the profile has no shop to ask for its tutorial");
        return;
    }
    // The request is a flag: several guides before the shop's popup opens still ask once. It is
    // not saved, so it does not outlast the session.
    _shop->SetShouldShowTutorialOnNextPopupOpen(true);
}

namespace {
template <class TCreator>
TCreator& Required(TCreator* creator, const char* what) {
    // Stops on an empty creator field with a message such as "The buildings component's creator
    // names no shop", before the null pointer is used.
    if (!creator) {
        throw Engine::NullReference(std::string("The buildings component's creator names no ") +
                                    what);
    }
    return *creator;
}
}  // namespace

void BuildingsComponent::OnModelSet() {
    const BuildingsComponentCreator& creator = *SpecificModel();
    _home = Required(creator.HomeCreator(), "home").Create<HomeBuilding>();
    _juiceProcessor = Required(creator.JuiceProcessorCreator(), "juice processor")
                          .Create<JuiceProcessorBuilding>();
    // The list's order becomes the order of the minion buildings and of their entries in the save.
    for (MinionBuildingCreator* minionCreator : creator.MinionBuildingCreators()) {
        _minionBuildings.push_back(
            Required(minionCreator, "minion building").Create<MinionBuilding>());
    }
    _shop = Required(creator.ShopCreator(), "shop").Create<ShopBuilding>();
}

BuildingsComponent::BuildingsState BuildingsComponent::State() const {
    BuildingsState state;
    state.HomeState = _home->GetState();
    state.JuiceProcessorState = _juiceProcessor->GetState();
    for (const auto& building : _minionBuildings) {
        state.MinionBuildingsStates.push_back(building->GetState());
    }
    state.ShopState = _shop->GetState();
    return state;
}

SerializableQueue<std::string> BuildingsComponent::GetPayload() const {
    auto payload = Saveable::GetPayload();
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(State()));
    return payload;
}

namespace {
// One building whose entry cannot be applied keeps its level, and the
// others still get theirs.
void Apply(Saveable& building, const Saveable::State& state, ContentTable* caretaker,
           const std::string& where) {
    // The path names the entry in messages, for example "the buildings: at
    // $.MinionBuildingsStates[1]".
    Tessel::Backbone::ApplyNestedEntry(building, state, caretaker, "the buildings: at $." + where,
                                       "that building keeps its level");
}
}  // namespace

// Read over the buildings' own entries: one whose entry cannot be read, or
// is missing, keeps its level.
void BuildingsComponent::SetPayload(SerializableQueue<std::string>& payload,
                                    ContentTable* caretaker) {
    const auto state =
        Tessel::Backbone::TakeRecord<BuildingsState>(payload, "the buildings", State());
    Apply(*_home, state.HomeState, caretaker, "HomeState");
    Apply(*_juiceProcessor, state.JuiceProcessorState, caretaker, "JuiceProcessorState");
    for (size_t i = 0; i < state.MinionBuildingsStates.size(); ++i) {
        const auto& entry = state.MinionBuildingsStates[i];
        const std::string where = "MinionBuildingsStates[" + std::to_string(i) + "]";
        // The search gets the entry's id; the index i only serves the messages. An entry that
        // finds no building is skipped, and a building without an entry keeps its level.
        if (auto building = Tessel::Backbone::FindSavedObject(
                _minionBuildings, entry.id, "the buildings: at $." + where, "minion building")) {
            Apply(*building, entry, caretaker, where);
        }
    }
    Apply(*_shop, state.ShopState, caretaker, "ShopState");
}

}  // namespace Zembrin::Bramblewick::Users::Buildings
