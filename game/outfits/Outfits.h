#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "framework/backbone/Content.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/economics/Economics.h"

namespace Zembrin::Bramblewick::Outfits {

using Tessel::Backbone::Content;
using Tessel::Backbone::ContentTable;
using Tessel::Backbone::Creator;
using Tessel::Backbone::IContent;
using Tessel::Backbone::Id;
using Tessel::Backbone::Reactive;
using Tessel::Backbone::SerializableQueue;

// An outfit's asset: its look, whether a fresh profile owns it, its price.
class OutfitCreator : public Creator {
public:
    Engine::Template* Template() const { return _template; }
    bool IsObtainedInitially() const { return _isObtainedInitially; }
    const Tessel::Economics::CurrencyVolume& Price() const { return _price; }

    // Self is deduced, so one body can serve both a const and a mutable object.
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_template", self._template);
        v.Field("_isObtainedInitially", self._isObtainedInitially);
        v.Field("_price", self._price);
    }

private:
    Engine::Template* _template = nullptr;
    bool _isObtainedInitially = false;
    Tessel::Economics::CurrencyVolume _price;
};

// The saved record of one outfit.
struct OutfitState {
    bool IsObtained = false;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("IsObtained", self.IsObtained);
    }
};

// A look of the player's and whether the player owns it.
template <class TCreator>
class Outfit : public Content<TCreator> {
public:
    using OutfitState = Outfits::OutfitState;

    // Initial ownership comes from the creator, so it is read once the model is set. The `this->`
    // is required because the base class depends on TCreator.
    Outfit() { this->ModelSet() += Engine::Delegate<>(this, &Outfit::OnModelSet); }

    // Whether the player owns it; the outfit screen sets it when bought.
    Reactive<bool>& IsObtained() { return _isObtained; }
    const Reactive<bool>& IsObtained() const { return _isObtained; }
    // Look and price are read through the creator, so these getters need the model to be set
    // first.
    Engine::Template* Template() const { return this->SpecificModel()->Template(); }
    const Tessel::Economics::CurrencyVolume& Price() const {
        return this->SpecificModel()->Price();
    }

    SerializableQueue<std::string> GetPayload() const override {
        SerializableQueue<std::string> payload = Content<TCreator>::GetPayload();
        payload.Enqueue(
            ::Tessel::Core::Backbone::Serializer::Serialize(OutfitState{_isObtained.Value()}));
        return payload;
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable*) override {
        const auto state =
            Tessel::Backbone::TakeRecord<OutfitState>(payload, "an outfit", {_isObtained.Value()});
        _isObtained = state.IsObtained;
    }

private:
    // Has to run before SetPayload; the other way round, the asset's initial value would overwrite
    // the loaded one.
    void OnModelSet() { _isObtained = this->SpecificModel()->IsObtainedInitially(); }

    Reactive<bool> _isObtained{false};
};

}  // namespace Zembrin::Bramblewick::Outfits

namespace Zembrin::Bramblewick::Outfits::Hoovers {

// Adds no data to the base creator, only the choice of which object is made from it.
class HoverOutfitCreator final : public OutfitCreator {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // Self is still the derived type here; the base can reach its private fields through it
        // because the access happens inside the base class.
        OutfitCreator::Reflect(self, v);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;
};

// A look of the character's hoover.
class HoverOutfit final : public Outfit<HoverOutfitCreator> {};

}  // namespace Zembrin::Bramblewick::Outfits::Hoovers

namespace Zembrin::Bramblewick::Users {

using Outfits::Hoovers::HoverOutfit;
using Outfits::Hoovers::HoverOutfitCreator;

// The asset behind OutfitsComponent: which hoover outfits exist and which is worn at first. The
// list may hold no null and must contain the initial outfit, or the component throws while it is
// being set up.
class OutfitsComponentCreator final : public Tessel::Backbone::Users::UserComponentCreator {
public:
    const std::vector<HoverOutfitCreator*>& HoverOutfits() const { return _hoverOutfits; }
    HoverOutfitCreator* InitialHoverOutfit() const { return _initialHoverOutfit; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_hoverOutfits", self._hoverOutfits);
        v.Field("_initialHoverOutfit", self._initialHoverOutfit);
    }

protected:
    std::shared_ptr<Outfits::IContent> CreateConcreteInstance() override;

private:
    std::vector<HoverOutfitCreator*> _hoverOutfits;
    HoverOutfitCreator* _initialHoverOutfit = nullptr;
};

// Every hoover outfit of the game, which are owned and which one is worn.
class OutfitsComponent final
    : public Tessel::Backbone::Users::UserComponent<OutfitsComponentCreator> {
public:
    // The saved form of the whole set: one state per outfit in list order, each carrying its id,
    // and the id of the worn one.
    struct OutfitsState {
        std::vector<Tessel::Backbone::Saveable::State> HoverOutfitStates;
        Outfits::Id SelectedHoverOutfit;

        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("HoverOutfitStates", self.HoverOutfitStates);
            v.Field("SelectedHoverOutfit", self.SelectedHoverOutfit);
        }
    };

    OutfitsComponent();

    const std::vector<std::shared_ptr<HoverOutfit>>& HoverOutfits() const { return _hoverOutfits; }
    // The worn outfit; assign its value to wear another.
    Outfits::Reactive<std::shared_ptr<HoverOutfit>>& CurrentHoverOutfit() {
        return _currentHoverOutfit;
    }

    // "Hover outfit not found for id#<id>" (invalid operation) when none has it.
    std::shared_ptr<HoverOutfit> Find(const Outfits::Id& id) const;
    // Gives true and the outfit, or false and null. If two outfits share an id, the first in the
    // list is found.
    bool TryFind(std::shared_ptr<HoverOutfit>& result, const Outfits::Id& id) const;

    Outfits::SerializableQueue<std::string> GetPayload() const override;
    void SetPayload(Outfits::SerializableQueue<std::string>& payload,
                    Outfits::ContentTable* caretaker) override;

private:
    void OnModelSet();
    // Every outfit's saved entry and the worn one, as the save holds them.
    OutfitsState State() const;
    // An outfit bought or worn: progress a player would miss after a crash.
    void OnWornChanged(std::shared_ptr<HoverOutfit>) { NoteProgress(); }
    void OnOwnedChanged(bool) { NoteProgress(); }

    std::vector<std::shared_ptr<HoverOutfit>> _hoverOutfits;
    Outfits::Reactive<std::shared_ptr<HoverOutfit>> _currentHoverOutfit;
    std::vector<Engine::Connection> _watching;
};

}  // namespace Zembrin::Bramblewick::Users
