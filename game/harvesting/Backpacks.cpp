/*
 * Two backpacks that take juice through the same pair of calls, CanAddJuice and AddJuice, but pay
 * it in at different moments. The character's deposits each accepted amount at once and records it
 * in the profile's container, whose fill also sets the size of the model. The minion's only counts
 * its load, and Unloading deposits the whole of it. The shared Initialize fetches the economic
 * component that both deposit through, so it has to run before the character adds juice or a
 * minion unloads.
 */
#include "game/harvesting/Backpacks.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/tween/Tween.h"

namespace Zembrin::Bramblewick::Harvesting {

using Tessel::Backbone::Users::Components::EconomicComponent;
using Tessel::Economics::Transaction;
using Tessel::Economics::TransactionKind;
using Users::HarvesterContainer::CheckAdding;
using Users::HarvesterContainer::HarvesterContainerComponent;

// Throws when the carrier, the profile or the currency is missing, so code that runs after it can
// use all three unchecked.
void BackpackController::Initialize() {
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::InvalidOperation("The backpack has no profile to fill");
    }
    if (!_juice) {
        throw Engine::NullReference("The backpack names no juice currency");
    }
    _economicComponent = _userCarrier->Current->GetComponent<EconomicComponent>();
}

uint32_t CharacterBackpackController::CurrentJuice() const {
    return _harvesterContainerComponent ? _harvesterContainerComponent->AmountValue() : 0;
}

uint32_t CharacterBackpackController::Capacity() const {
    return _harvesterContainerComponent ? _harvesterContainerComponent->CapacityValue() : 0;
}

void CharacterBackpackController::Initialize() {
    // Goes first because it checks the carrier and profile that the next statement dereferences.
    BackpackController::Initialize();
    _harvesterContainerComponent =
        _userCarrier->Current->GetComponent<HarvesterContainerComponent>();
    // The container may already hold juice, so the model takes its matching size at once, without
    // a tween.
    if (_backPackModel) {
        ApplyFillScale();
    }
    Keep(_harvesterContainerComponent->Cleared().Add(this,
                                                     &CharacterBackpackController::DefaultScale));
}

// Before Initialize this answers Unable, whereas AddJuice throws in the same state.
HarvesterContainerAddingResult CharacterBackpackController::CanAddJuice(uint32_t amount) const {
    if (!_harvesterContainerComponent) {
        return HarvesterContainerAddingResult::Unable;
    }
    return _harvesterContainerComponent->CanAdd(amount);
}

// Returns the amount credited, which can be less than the amount offered. At 45 of 50 with 10
// offered, only 5 are deposited and returned.
uint32_t CharacterBackpackController::AddJuice(uint32_t amount) {
    if (!_harvesterContainerComponent) {
        throw Engine::InvalidOperation("The backpack has not started yet");
    }
    HarvesterContainerComponent& container = *_harvesterContainerComponent;
    const uint32_t current = container.AmountValue();
    const uint32_t capacity = container.CapacityValue();
    uint32_t accepted = amount;
    switch (CheckAdding(current, capacity, amount)) {
        case HarvesterContainerAddingResult::Unable:
            throw Engine::InvalidOperation("Container is full!");
        case HarvesterContainerAddingResult::AblePartially:
            accepted = capacity - current;
            break;
        case HarvesterContainerAddingResult::Able:
            break;
    }
    // Made even for 0, as every berry is. A refusal leaves by exception
    // before the container is touched.
    _economicComponent->Process(Transaction(TransactionKind::Deposit, _juice, accepted));
    container.Add(amount);
    if (_backPackModel) {
        ApplyFillScale();
    }
    return accepted;
}

float CharacterBackpackController::FillFraction() const {
    // A capacity of 0, which is also what Capacity gives before Initialize, would otherwise mean
    // dividing by zero. The clamp below keeps an amount above the capacity at 1.
    const uint32_t capacity = Capacity();
    if (capacity == 0) {
        return 0.0f;
    }
    return std::clamp(static_cast<float>(CurrentJuice()) / static_cast<float>(capacity), 0.0f,
                      1.0f);
}

// Goes in a straight line from minSize when empty to maxSize when full: sizes 1 and 2 at half fill
// give 1.5. The bounds are sorted first because std::clamp needs the lower one first, and minSize
// may be the larger. Callers check that the model exists.
void CharacterBackpackController::ApplyFillScale() {
    const float s = minSize + (maxSize - minSize) * FillFraction();
    const float s0 = std::min(minSize, maxSize);
    const float s1 = std::max(minSize, maxSize);
    _backPackModel->SetLocalScale(Engine::Vector3(std::clamp(s, s0, s1)));
}

// Eases the model to minSize, the same scale ApplyFillScale gives for an empty container.
void CharacterBackpackController::DefaultScale() {
    if (_backPackModel) {
        Engine::Tweens::Scale(_backPackModel.Get(), minSize, 0.2f);
    }
}

HarvesterContainerAddingResult MinionBackpackController::CanAddJuice(uint32_t amount) const {
    return CheckAdding(_currentJuice, _capacity, amount);
}

uint32_t MinionBackpackController::AddJuice(uint32_t amount) {
    switch (CheckAdding(_currentJuice, _capacity, amount)) {
        case HarvesterContainerAddingResult::Able:
            _currentJuice += amount;
            return amount;
        case HarvesterContainerAddingResult::AblePartially: {
            // Worked out before the load is overwritten: at 8 of 10 with 5 offered, 2 are taken
            // and returned, and the load becomes 10.
            const uint32_t free = _capacity - _currentJuice;
            _currentJuice = _capacity;
            return free;
        }
        case HarvesterContainerAddingResult::Unable:
            throw Engine::InvalidOperation("Container is full!");
    }
    // Reached only if CheckAdding returns a value outside the three cases.
    throw Engine::BadArgument("Unhandlable type of enum given!");
}

void MinionBackpackController::Unloading() {
    if (!_economicComponent) {
        throw Engine::InvalidOperation("The minion's backpack has not started yet");
    }
    // The deposit and the running total both read the load, so it is reset last. If the deposit
    // throws, the minion still carries its juice.
    _economicComponent->Account.Process(
        Transaction(TransactionKind::Deposit, _juice, _currentJuice));
    s_deliveredByAll += _currentJuice;
    _currentJuice = 0;
}

}  // namespace Zembrin::Bramblewick::Harvesting
