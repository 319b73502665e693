#include "game/tutorial/Steps.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "game/screens/StatUpgrades.h"

namespace Zembrin::Bramblewick::Tutorial::Steps {

// --- StagedStep ----------------------------------------------------------------------

void StagedStep::Restore(UiHideState interface, BuildingViewsHideState buildings,
                         bool interfaceFirst) {
    UiHide::UiHideController* ui = _uiHideController.Get();
    if (ui) {
        ui->ShouldBeImmediate = true;
    }
    if (interfaceFirst) {
        SetInterface(interface);
        SetBuildings(buildings);
    } else {
        SetBuildings(buildings);
        SetInterface(interface);
    }
    if (ui) {
        ui->ShouldBeImmediate = false;
    }
}

void StagedStep::SetInterface(UiHideState state) {
    if (UiHide::UiHideController* ui = _uiHideController.Get()) {
        ui->State = state;
    }
}

void StagedStep::SetBuildings(BuildingViewsHideState state) {
    if (Hide::BuildingsViewsHideController* buildings = _buildingsHideController.Get()) {
        buildings->ApplyState(state);
    }
}

void StagedStep::SetFollowing(const Engine::Ref<Harvesting::CameraMovementController>& camera,
                              bool following) {
    if (Harvesting::CameraMovementController* c = camera.Get()) {
        c->IsControlling = following;
    }
}

Engine::Task<> StagedStep::Fly(const Engine::Ref<CameraTutorialController>& guide,
                               const CameraMoveData& move) {
    if (CameraTutorialController* g = guide.Get()) {
        co_await g->DoMove(move);
    }
}

void StagedStep::ShowArrow(const Engine::Ref<NavigationPointerController>& arrow,
                           Engine::Transform* target) {
    if (NavigationPointerController* a = arrow.Get()) {
        a->SetTarget(target);
        a->IsVisible = true;
    }
}

void StagedStep::HideArrow(const Engine::Ref<NavigationPointerController>& arrow) {
    if (NavigationPointerController* a = arrow.Get()) {
        a->IsVisible = false;
    }
}

template <class T>
std::shared_ptr<T> StagedStep::FromProfile(Tessel::Backbone::Users::UserCarrier* carrier,
                                           const char* what) const {
    if (!carrier || !carrier->Current) {
        throw Engine::NullReference(LogContextName() + " has no player profile to read");
    }
    std::shared_ptr<T> component = carrier->Current->GetComponent<T>();
    if (!component) {
        throw Engine::NullReference(LogContextName() + " finds no " + what +
                                    " on the player profile");
    }
    return component;
}

namespace {

// The profile a new player starts with, or null (and a problem) without one.
std::shared_ptr<Tessel::Backbone::Users::User> NewPlayer(
    Tessel::Backbone::Users::UserCarrier* carrier, const char* field,
    Engine::SettingsReport& report) {
    if (!carrier || !carrier->DefaultUserCreator()) {
        report.Problem(field, "names no carrier with a profile to make");
        return nullptr;
    }
    try {
        return carrier->DefaultUserCreator()->Create<Tessel::Backbone::Users::User>();
    } catch (const std::exception& e) {
        report.Problem(field, "a new profile cannot be made: " + Engine::ExceptionText(e));
        return nullptr;
    }
}

}  // namespace

// --- MovementTutorialStep ------------------------------------------------------------

void MovementTutorialStep::RestoreTutorialState() {
    Restore(UiHideState::None, BuildingViewsHideState::None, true);
}

void MovementTutorialStep::Initialize() {
    SetBuildings(BuildingViewsHideState::None);
    if (Harvesting::Joystick* stick = _floatingJoystick.Get()) {
        _dragged = stick->Dragged.Add({this, &MovementTutorialStep::HandleJoystickInput});
    }
}

Engine::Task<> MovementTutorialStep::Execute() {
    SetInterface(UiHideState::JoystickView);
    if (Tessel::UI::Panel* hint = _movementTutorialPanel.Get()) {
        co_await hint->Show();
    }
    co_await _waitForInput;
    if (Tessel::UI::Panel* hint = _movementTutorialPanel.Get()) {
        co_await hint->Hide();
    }
    co_await Engine::Delay(_afterHideWaitMiliseconds);
}

void MovementTutorialStep::Dispose() {
    _dragged.Disconnect();
}

void MovementTutorialStep::HandleJoystickInput() {
    _waitForInput.TryComplete();
}

// --- CollectJuiceStep -------------------------------------------------------------------

void CollectJuiceStep::RestoreTutorialState() {
    Restore(UiHideState::None, BuildingViewsHideState::None, true);
}

void CollectJuiceStep::Initialize() {
    using Users::HarvesterContainer::HarvesterContainerComponent;
    _harvesterContainerComponent =
        FromProfile<HarvesterContainerComponent>(_userCarrier, "harvester container");
    _amountChanged = _harvesterContainerComponent->Amount().ValueChanged().Add(
        {this, &CollectJuiceStep::HandleJuiceAmountChanged});
    // A profile that already holds the target (saved between its last berry
    // and the step's end) would otherwise wait for a berry that never comes
    // once the backpack is full.
    HandleJuiceAmountChanged(_harvesterContainerComponent->AmountValue());
    SetFollowing(_cameraMovementController, false);
    SetInterface(UiHideState::None);
    ShowArrow(_navigationPointerController, _berriesPosition.Get());
}

Engine::Task<> CollectJuiceStep::Execute() {
    co_await Fly(_cameraTutorialController, _moveToBerries);
    if (CollectTargetTextController* counter = _collectTargetTextController.Get()) {
        counter->JuiceTarget = _targetJuiceAmount;
    }
    co_await Engine::Delay(_onBerriesMilliseconds);
    co_await Fly(_cameraTutorialController, _moveBack);
    SetInterface(UiHideState::HarvestingData);
    SetFollowing(_cameraMovementController, true);
    co_await _collectingTask;
}

void CollectJuiceStep::Dispose() {
    _amountChanged.Disconnect();
    HideArrow(_navigationPointerController);
}

void CollectJuiceStep::CheckSettings(Engine::SettingsReport& report) const {
    using Users::HarvesterContainer::HarvesterContainerComponent;
    const auto player = NewPlayer(_userCarrier, "_userCarrier", report);
    if (!player) {
        return;
    }
    const auto container = player->GetComponent<HarvesterContainerComponent>();
    if (!container || !container->CapacityStat()) {
        report.Problem("_userCarrier", "a new profile has no harvester container to fill");
        return;
    }
    const uint32_t capacity = container->CapacityValue();
    if (_targetJuiceAmount > capacity) {
        report.Problem("_targetJuiceAmount",
                       fmt::format("is {} but a new player's container holds {}: the step "
                                   "would wait for ever",
                                   _targetJuiceAmount, capacity));
    }
}

void CollectJuiceStep::HandleJuiceAmountChanged(uint32_t amount) {
    if (amount >= _targetJuiceAmount) {
        _collectingTask.TryComplete();
    }
}

// --- ReceiveCoinsStep ---------------------------------------------------------------------

void ReceiveCoinsStep::RestoreTutorialState() {
    Restore(UiHideState::UpgradesTutorial,
            BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion, true);
}

void ReceiveCoinsStep::Initialize() {
    SetInterface(UiHideState::UpgradesTutorial);
    SetBuildings(BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion);
    Tessel::UI::PopupsSpawner* spawner = _popupsSpawner.Get();
    if (!spawner || !_bonusPopup) {
        throw Engine::NullReference(LogContextName() + " needs the popups' spawner and the gift");
    }
    auto* gift = spawner->CreatePopup<BonusPopup>(*_bonusPopup);
    // The gift counts as taken the moment it is paid: the step's end (and
    // the profile written with it) then comes in the same frame as the
    // coins, so a pause while the popup fades cannot pay it a second time.
    _paid = gift->Paid.Add({this, &ReceiveCoinsStep::HandlePopupConfirmation});
    _closing = gift->Closing.Add({this, &ReceiveCoinsStep::HandlePopupConfirmation});
    gift->Show().Forget();  // the popup owns its show
}

Engine::Task<> ReceiveCoinsStep::Execute() {
    co_await _waitForPopupClose;
}

void ReceiveCoinsStep::Dispose() {
    _paid.Disconnect();
    _closing.Disconnect();
}

void ReceiveCoinsStep::CheckSettings(Engine::SettingsReport& report) const {
    const BonusPopup* gift = _bonusPopup && _bonusPopup->HasPrototype()
                                 ? _bonusPopup->Prototype().GetComponent<BonusPopup>()
                                 : nullptr;
    if (!gift) {
        report.Problem("_bonusPopup", "names no template with a gift popup on its root");
        return;
    }
    const auto player = NewPlayer(gift->Carrier(), "_bonusPopup", report);
    if (!player) {
        return;
    }
    const auto upgrades = player->GetComponent<Users::Upgrades::UpgradesComponent>();
    uint32_t cheapest = std::numeric_limits<uint32_t>::max();
    if (upgrades) {
        for (const auto& ladder : upgrades->StatUpgrades) {
            if (!ladder->IsMaxLevel() &&
                ladder->PassPrice().GetCurrency() == gift->Bonus().GetCurrency()) {
                cheapest = std::min(cheapest, ladder->PassPrice().Volume);
            }
        }
    }
    if (cheapest == std::numeric_limits<uint32_t>::max()) {
        report.Problem("_bonusPopup", "a new player has no upgrade to buy in the gift's currency");
    } else if (gift->Bonus().Volume < cheapest) {
        report.Problem("_bonusPopup",
                       fmt::format("the gift of {} does not pay for the cheapest upgrade ({})",
                                   gift->Bonus().Volume, cheapest));
    }
}

void ReceiveCoinsStep::HandlePopupConfirmation() {
    _waitForPopupClose.TryComplete();
}

}  // namespace Zembrin::Bramblewick::Tutorial::Steps
