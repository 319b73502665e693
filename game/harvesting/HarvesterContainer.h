#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/backbone/stats/Stats.h"

namespace Zembrin::Bramblewick::Users::HarvesterContainer {

using Tessel::Backbone::ContentTable;
using Tessel::Backbone::IContent;
using Tessel::Backbone::IReadonlyReactive;
using Tessel::Backbone::IState;
using Tessel::Backbone::Reactive;
using Tessel::Backbone::SerializableQueue;
using Tessel::Backbone::Users::UserComponent;
using Tessel::Backbone::Users::UserComponentCreator;

enum class HarvesterContainerAddingResult : int32_t { Able = 0, AblePartially = 1, Unable = 2 };

// Whether `amount` fits beside `current` under `capacity`. At or above the
// capacity (it may have dropped, or a save was edited) nothing fits, not
// even 0; the free space is never computed from a larger amount.
HarvesterContainerAddingResult CheckAdding(uint32_t current, uint32_t capacity, uint32_t amount);

class HarvesterContainerComponent;

class HarvesterContainerComponentCreator final : public UserComponentCreator {
public:
    ZembrinGames::Tessel::Stats::UintStatModel* HarvesterCapacityStatModel() const {
        return _harvesterCapacityStatModel;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_harvesterCapacityStatModel", self._harvesterCapacityStatModel);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    ZembrinGames::Tessel::Stats::UintStatModel* _harvesterCapacityStatModel = nullptr;
};

struct HarvesterContainerState final : IState<HarvesterContainerComponent, ContentTable> {
    uint32_t CurrentAmount = 0;

    void Copy(const HarvesterContainerComponent& component) override;
    HarvesterContainerComponent& Paste(HarvesterContainerComponent& component,
                                       ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("CurrentAmount", self.CurrentAmount);
    }
};

// The juice on the character's back, up to the capacity stat. It finds that
// stat when it is given its user, so the stats come first in the profile.
class HarvesterContainerComponent final : public UserComponent<HarvesterContainerComponentCreator> {
public:
    Engine::EventView<> Cleared() { return _cleared; }
    Engine::EventView<> Filled() { return _filled; }  // an addition was cut down to the free space

    HarvesterContainerComponent();

    IReadonlyReactive<uint32_t>& Amount() { return _amount; }
    uint32_t AmountValue() const { return _amount.Value(); }

    ZembrinGames::Tessel::Stats::Stat<uint32_t>* CapacityStat() const { return _capacityStat; }
    void SetCapacityStat(ZembrinGames::Tessel::Stats::Stat<uint32_t>* stat) {
        _capacityStat = stat;
    }
    // The stat's current value; InvalidOperation before the stat is known.
    IReadonlyReactive<uint32_t>& Capacity() const;
    uint32_t CapacityValue() const { return Capacity().Value(); }

    HarvesterContainerAddingResult CanAdd(uint32_t amount) const;
    // What was added: all of it, or the free space when it does not fit.
    // "Container is full!" (invalid operation) when nothing fits.
    uint32_t Add(uint32_t amount);
    // Empties it and returns what it held.
    uint32_t Clear();

    SerializableQueue<std::string> GetPayload() const override {
        return Tessel::Backbone::Users::Components::PayloadWith<HarvesterContainerState>(
            *this, Saveable::GetPayload());
    }
    // A saved amount over the capacity (whose level is loaded first) would
    // let it fill for ever: it is set to the capacity, with a warning.
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;

private:
    friend struct HarvesterContainerState;
    void OnUserAssigned();

    Reactive<uint32_t> _amount{0};
    ZembrinGames::Tessel::Stats::Stat<uint32_t>* _capacityStat = nullptr;
    // The stat lives in the profile's stats container; held, it outlives a
    // profile that is replaced meanwhile.
    std::shared_ptr<ZembrinGames::Tessel::Stats::StatsContainer> _stats;
    Engine::Event<> _cleared;
    Engine::Event<> _filled;
};

}  // namespace Zembrin::Bramblewick::Users::HarvesterContainer

namespace Zembrin::Bramblewick::Harvesting {

// The container on the screen: a bar filled to amount / capacity and the
// two numbers.
class HooverContainerFillView : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_progressBar", self._progressBar);
        v.Field("_currentAmountText", self._currentAmountText);
        v.Field("_capacityText", self._capacityText);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_fullMark", self._fullMark);
    }

    // Amount over capacity within 0..1; an empty bar for no capacity.
    static float Fill(uint32_t amount, uint32_t capacity);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    Engine::Ref<Engine::Image> _progressBar;
    Engine::Ref<Engine::Text> _currentAmountText;
    Engine::Ref<Engine::Text> _capacityText;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    // Shown while the container is full, so that a player by a bush knows
    // why nothing comes (may be empty).
    Engine::Ref<Engine::SceneObject> _fullMark;
    std::shared_ptr<Users::HarvesterContainer::HarvesterContainerComponent>
        _harvesterContainerComponent;
    int64_t _shownAmount = -1;
    int64_t _shownCapacity = -1;
};

}  // namespace Zembrin::Bramblewick::Harvesting
