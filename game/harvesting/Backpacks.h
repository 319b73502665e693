#pragma once

#include <cstdint>
#include <memory>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/harvesting/HarvesterContainer.h"

namespace Zembrin::Bramblewick::Harvesting {

using Users::HarvesterContainer::HarvesterContainerAddingResult;

// What a hoover fills: it asks whether juice fits, then hands it over.
class BackpackController : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_juice", self._juice);
    }

    virtual uint32_t CurrentJuice() const = 0;
    virtual uint32_t Capacity() const = 0;
    // Once, as the component starts: takes the player's balances.
    virtual void Initialize();
    virtual HarvesterContainerAddingResult CanAddJuice(uint32_t amount) const = 0;
    // The amount accepted; "Container is full!" when nothing fits.
    virtual uint32_t AddJuice(uint32_t amount) = 0;

    bool IsFull() const { return CurrentJuice() >= Capacity(); }

protected:
    void OnStart() override { Initialize(); }

    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Tessel::Economics::Currency* _juice = nullptr;
    std::shared_ptr<Tessel::Backbone::Users::Components::EconomicComponent> _economicComponent;
};

// The character's: juice goes into the harvester container and into the
// juice balance at once, and the backpack model swells with the fill.
class CharacterBackpackController : public BackpackController {
public:
    float maxSize = 2.0f;   // the model's scale when full
    float minSize = 0.33f;  // and when empty

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BackpackController::Reflect(self, v);
        v.Field("_backPackModel", self._backPackModel);
        v.Field("maxSize", self.maxSize);
        v.Field("minSize", self.minSize);
    }

    uint32_t CurrentJuice() const override;
    uint32_t Capacity() const override;
    void Initialize() override;
    HarvesterContainerAddingResult CanAddJuice(uint32_t amount) const override;
    // The balance takes the juice first: a deposit it refuses (its limit)
    // leaves the container as it was.
    uint32_t AddJuice(uint32_t amount) override;

    // The fill as a fraction: 0 with no capacity, never more than 1.
    float FillFraction() const;

private:
    void ApplyFillScale();
    void DefaultScale();

    Engine::Ref<Engine::Transform> _backPackModel;
    std::shared_ptr<Users::HarvesterContainer::HarvesterContainerComponent>
        _harvesterContainerComponent;
};

// A minion's: juice stays in the backpack until the minion unloads it into
// the balance; it never enters the harvester container.
class MinionBackpackController : public BackpackController {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BackpackController::Reflect(self, v);
    }

    uint32_t CurrentJuice() const override { return _currentJuice; }
    uint32_t Capacity() const override { return _capacity; }
    HarvesterContainerAddingResult CanAddJuice(uint32_t amount) const override;
    uint32_t AddJuice(uint32_t amount) override;

    // Credits everything carried and empties the backpack.
    void Unloading();
    // The juice every minion has brought home since the program started: what
    // the balance simulator measures the minions' earnings by.
    static uint64_t DeliveredByAll() { return s_deliveredByAll; }
    void SetCapacity(uint32_t maxCapacity) { _capacity = maxCapacity; }

private:
    uint32_t _currentJuice = 0;
    uint32_t _capacity = 0;
    static inline uint64_t s_deliveredByAll = 0;
};

}  // namespace Zembrin::Bramblewick::Harvesting
