/*
 * Keeps the count of harvested juice under a capacity stat, restores it from a save and shows it
 * on screen. CheckAdding is the one rule for what fits, used by both CanAdd and Add. The capacity
 * is known only after a user is assigned; until then loading, asking and adding throw. The view
 * reads amount and capacity every frame and does not listen to events.
 */
#include "game/harvesting/HarvesterContainer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"

namespace Zembrin::Bramblewick::Users::HarvesterContainer {

using Tessel::Backbone::Users::Components::StatsComponent;

// The free space is compared with the amount instead of summing current and amount, which could
// overflow. At 90 of 100, adding 10 is Able and adding 25 is AblePartially.
HarvesterContainerAddingResult CheckAdding(uint32_t current, uint32_t capacity, uint32_t amount) {
    if (current >= capacity) {
        return HarvesterContainerAddingResult::Unable;
    }
    const uint32_t free = capacity - current;
    return free < amount ? HarvesterContainerAddingResult::AblePartially
                         : HarvesterContainerAddingResult::Able;
}

std::shared_ptr<IContent> HarvesterContainerComponentCreator::CreateConcreteInstance() {
    return std::make_shared<HarvesterContainerComponent>();
}

void HarvesterContainerState::Copy(const HarvesterContainerComponent& component) {
    CurrentAmount = component._amount.Value();
}

HarvesterContainerComponent& HarvesterContainerState::Paste(HarvesterContainerComponent& component,
                                                            ContentTable*) const {
    // Written without a limit; SetPayload caps the record before it gets here.
    component._amount = CurrentAmount;
    return component;
}

// Needs the capacity stat, so the user must be assigned before a save is loaded. A saved 150 under
// a capacity of 100 becomes 100 in the record first, so the live amount never holds the excess.
void HarvesterContainerComponent::SetPayload(SerializableQueue<std::string>& payload,
                                             ContentTable* caretaker) {
    auto record = Tessel::Backbone::TakeRecordOver<HarvesterContainerState>(
        payload, *this, "the harvester container");
    const uint32_t capacity = CapacityValue();
    if (record.CurrentAmount > capacity) {
        Tessel::Backbone::LoadReport::Add(
            Engine::LogLevel::Warning,
            fmt::format("the harvester container: at $.CurrentAmount: {} is more than its "
                        "capacity ({}); it is set to {}",
                        record.CurrentAmount, capacity, capacity));
        record.CurrentAmount = capacity;
    }
    record.Paste(*this, caretaker);
}

// The stat cannot be looked up yet, as there is no user during construction; the lookup waits for
// the assignment.
HarvesterContainerComponent::HarvesterContainerComponent() {
    UserAssigned() += Engine::Delegate<>(this, &HarvesterContainerComponent::OnUserAssigned);
}

void HarvesterContainerComponent::OnUserAssigned() {
    auto* model = SpecificModel()->HarvesterCapacityStatModel();
    if (!model) {
        throw Engine::NullReference(
            "The harvester container's creator names no capacity stat model");
    }
    auto stats = GetUser()->GetComponent<StatsComponent>();
    // The container is kept together with the pointer into it, and both are replaced at each
    // assignment.
    _stats = stats->Stats;
    _capacityStat = &stats->Find<uint32_t>(model);
}

IReadonlyReactive<uint32_t>& HarvesterContainerComponent::Capacity() const {
    if (!_capacityStat) {
        throw Engine::InvalidOperation("The harvester container has no capacity stat yet");
    }
    return _capacityStat->Current();
}

HarvesterContainerAddingResult HarvesterContainerComponent::CanAdd(uint32_t amount) const {
    return CheckAdding(_amount.Value(), CapacityValue(), amount);
}

// Callers ask CanAdd first, since a full container throws even for an amount of 0. At 90 of 100,
// adding 25 stores 100, raises Filled and returns 10; adding exactly 10 also ends at 100 but
// raises nothing.
uint32_t HarvesterContainerComponent::Add(uint32_t amount) {
    const uint32_t current = _amount.Value();
    const uint32_t capacity = CapacityValue();
    switch (CheckAdding(current, capacity, amount)) {
        case HarvesterContainerAddingResult::Able:
            _amount = current + amount;
            return amount;
        case HarvesterContainerAddingResult::AblePartially: {
            const uint32_t free = capacity - current;
            // Stored before the event, so listeners already see the full amount.
            _amount = capacity;
            _filled.Raise();
            return free;
        }
        case HarvesterContainerAddingResult::Unable:
            throw Engine::InvalidOperation("Container is full!");
    }
    throw Engine::BadArgument("Unhandlable type of enum given!");
}

// Cleared is raised even if the container was already empty.
uint32_t HarvesterContainerComponent::Clear() {
    const uint32_t held = _amount.Value();
    _amount = 0u;
    _cleared.Raise();
    return held;
}

}  // namespace Zembrin::Bramblewick::Users::HarvesterContainer

namespace Zembrin::Bramblewick::Harvesting {

// --- HooverContainerFillView -------------------------------------------------

float HooverContainerFillView::Fill(uint32_t amount, uint32_t capacity) {
    // Avoids dividing by zero; the clamp below covers an amount left above a lowered capacity, so
    // 120 of 100 still gives 1.
    if (capacity == 0) {
        return 0.0f;
    }
    return std::clamp(static_cast<float>(amount) / static_cast<float>(capacity), 0.0f, 1.0f);
}

// The component is looked up once, here, so the profile must be in the carrier before the view is
// created.
void HooverContainerFillView::OnCreate() {
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::InvalidOperation("The container view has no profile to show");
    }
    _harvesterContainerComponent =
        _userCarrier->Current
            ->GetComponent<Users::HarvesterContainer::HarvesterContainerComponent>();
}

// The shown numbers start at -1, which no unsigned amount equals, so both texts are written on the
// first frame even for 0.
void HooverContainerFillView::OnFrame() {
    if (!_harvesterContainerComponent) {
        return;
    }
    const uint32_t amount = _harvesterContainerComponent->AmountValue();
    const uint32_t capacity = _harvesterContainerComponent->CapacityValue();
    if (_progressBar) {
        _progressBar->fillAmount = Fill(amount, capacity);
    }
    // The texts are written when their numbers change.
    if (_currentAmountText && _shownAmount != amount) {
        _shownAmount = amount;
        _currentAmountText->SetNumber(amount);
    }
    if (_capacityText && _shownCapacity != capacity) {
        _shownCapacity = capacity;
        _capacityText->SetNumber(capacity);
    }
    // The same condition under which CheckAdding answers Unable. With a capacity of 0 the mark is
    // on while the bar is empty.
    const bool full = amount >= capacity;
    if (_fullMark && _fullMark->IsActive() != full) {
        _fullMark->SetActive(full);
    }
}

}  // namespace Zembrin::Bramblewick::Harvesting
