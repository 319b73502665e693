#include "game/outfits/Outfits.h"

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

Outfits::SerializableQueue<std::string> OutfitsComponent::GetPayload() const {
    auto payload = Saveable::GetPayload();
    OutfitsState state;
    for (const auto& outfit : _hoverOutfits) {
        state.HoverOutfitStates.push_back(outfit->GetState());
    }
    if (_currentHoverOutfit.Value()) {
        state.SelectedHoverOutfit = _currentHoverOutfit.Value()->GetId();
    }
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
    return payload;
}

void OutfitsComponent::SetPayload(Outfits::SerializableQueue<std::string>& payload,
                                  Outfits::ContentTable* caretaker) {
    const auto state = ::Tessel::Core::Backbone::Serializer::Deserialize<OutfitsState>(
        payload.Dequeue(), "the outfits");
    for (const auto& entry : state.HoverOutfitStates) {
        std::shared_ptr<HoverOutfit> outfit;
        if (TryFind(outfit, entry.id)) {
            outfit->SetState(entry, caretaker);
        }
    }
    // Only an owned outfit is worn: one the save names but the player does
    // not have leaves the initial outfit on.
    std::shared_ptr<HoverOutfit> selected;
    if (TryFind(selected, state.SelectedHoverOutfit) && selected->IsObtained().Value()) {
        _currentHoverOutfit = selected;
    }
}

}  // namespace Zembrin::Bramblewick::Users
