/*
 * Turns the outfit creators' asset data into live outfits, keeps track of the worn one and carries
 * both through the save payload. Once the component's creator is set, OnModelSet builds one outfit
 * for each listed creator and picks the initial one. Lookup, saving and loading work on that list,
 * so they depend on it having run. Changes of ownership or of the worn outfit reach NoteProgress
 * through the connections kept in _watching.
 */
#include "game/outfits/Outfits.h"

#include <fmt/format.h>

#include "engine/core/Exceptions.h"

namespace Zembrin::Bramblewick::Outfits::Hoovers {

std::shared_ptr<IContent> HoverOutfitCreator::CreateConcreteInstance() {
    return std::make_shared<HoverOutfit>();
}

}  // namespace Zembrin::Bramblewick::Outfits::Hoovers

namespace Zembrin::Bramblewick::Users {

using Outfits::Id;

std::shared_ptr<Outfits::IContent> OutfitsComponentCreator::CreateConcreteInstance() {
    return std::make_shared<OutfitsComponent>();
}

OutfitsComponent::OutfitsComponent() {
    // The creator is not known yet while the constructor runs, so building the outfits waits for
    // the ModelSet event.
    ModelSet() += Engine::Delegate<>(this, &OutfitsComponent::OnModelSet);
}

void OutfitsComponent::OnModelSet() {
    const OutfitsComponentCreator& creator = *SpecificModel();
    for (HoverOutfitCreator* outfit : creator.HoverOutfits()) {
        if (!outfit) {
            throw Engine::NullReference("The outfits component's creator lists an empty outfit");
        }
        _hoverOutfits.push_back(outfit->Create<HoverOutfit>());
        _watching.push_back(_hoverOutfits.back()->IsObtained().ValueChanged().Add(
            this, &OutfitsComponent::OnOwnedChanged));
    }
    if (!creator.InitialHoverOutfit()) {
        throw Engine::NullReference("The outfits component's creator names no initial outfit");
    }
    // The initial outfit has to be one of those built above, or Find throws. It is assigned before
    // the subscription below, so putting it on does not count as progress.
    _currentHoverOutfit = Find(creator.InitialHoverOutfit()->GetId());
    _watching.push_back(
        _currentHoverOutfit.ValueChanged().Add(this, &OutfitsComponent::OnWornChanged));
}

std::shared_ptr<HoverOutfit> OutfitsComponent::Find(const Id& id) const {
    std::shared_ptr<HoverOutfit> found;
    if (!TryFind(found, id)) {
        throw Engine::InvalidOperation("Hover outfit not found for id#" + id.Guid().value_or(""));
    }
    return found;
}

// The first outfit with the id wins. On a miss the caller's pointer is cleared, so an old value
// never survives a failed search.
bool OutfitsComponent::TryFind(std::shared_ptr<HoverOutfit>& result, const Id& id) const {
    for (const auto& outfit : _hoverOutfits) {
        if (outfit->GetId() == id) {
            result = outfit;
            return true;
        }
    }
    result = nullptr;
    return false;
}

OutfitsComponent::OutfitsState OutfitsComponent::State() const {
    OutfitsState state;
    for (const auto& outfit : _hoverOutfits) {
        state.HoverOutfitStates.push_back(outfit->GetState());
    }
    if (_currentHoverOutfit.Value()) {
        state.SelectedHoverOutfit = _currentHoverOutfit.Value()->GetId();
    }
    return state;
}

Outfits::SerializableQueue<std::string> OutfitsComponent::GetPayload() const {
    auto payload = Saveable::GetPayload();
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(State()));
    return payload;
}

// Read over the outfits' own entries, outfit by outfit: one whose entry
// cannot be applied keeps what it had, the others get theirs.
void OutfitsComponent::SetPayload(Outfits::SerializableQueue<std::string>& payload,
                                  Outfits::ContentTable* caretaker) {
    using Tessel::Backbone::LoadReport;
    const auto state = Tessel::Backbone::TakeRecord<OutfitsState>(payload, "the outfits", State());
    for (size_t i = 0; i < state.HoverOutfitStates.size(); ++i) {
        const auto& entry = state.HoverOutfitStates[i];
        // The index serves only the messages: for i = 2 the text ends in HoverOutfitStates[2]. The
        // outfit itself is asked for by the entry's id, not by its position.
        const std::string place = fmt::format("the outfits: at $.HoverOutfitStates[{}]", i);
        const auto outfit =
            Tessel::Backbone::FindSavedObject(_hoverOutfits, entry.id, place, "outfit");
        if (!outfit) {
            continue;
        }
        Tessel::Backbone::ApplyNestedEntry(*outfit, entry, caretaker, place,
                                           "that outfit keeps what it had");
    }
    // Only an owned outfit is worn: one the save names but the player does
    // not have leaves the initial outfit on.
    std::shared_ptr<HoverOutfit> selected;
    // This has to follow the loop, which restores ownership. An outfit that was bought and worn
    // when saved may still count as unowned before its entry is applied, and would be refused
    // here.
    if (TryFind(selected, state.SelectedHoverOutfit) && selected->IsObtained().Value()) {
        _currentHoverOutfit = selected;
    } else if (state.SelectedHoverOutfit != State().SelectedHoverOutfit) {
        // State() was read again for this test, so a save that names the outfit already worn gives
        // no warning, even if that outfit is not owned.
        LoadReport::Add(Engine::LogLevel::Warning,
                        fmt::format("the outfits: at $.SelectedHoverOutfit: {} is no outfit the "
                                    "player owns; the outfit worn stays on",
                                    state.SelectedHoverOutfit.Guid().value_or("(no id)")));
    }
}

}  // namespace Zembrin::Bramblewick::Users
