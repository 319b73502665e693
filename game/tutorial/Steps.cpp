/*
 * Runs the tutorial's steps as coroutines that wait on completion sources, which event handlers
 * complete when the player acts. Initialize subscribes the handlers and finds out, from the step's
 * record or the profile, whether the goal was met before a restart; Execute stages camera, arrow,
 * panel and hiding states and does the waiting; Dispose drops the subscriptions. Initialize has to
 * come before Execute, which relies on what it set up. The goal is noted in the record before the
 * wait that follows it is released, so a restarted step can skip what the player has already done.
 */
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
    // The flag is raised only around the two assignments, so state changes made later in the step
    // do not inherit it. Without an interface controller the buildings are still restored, and the
    // other way round.
    UiHide::UiHideController* ui = _uiHideController.Get();
    if (ui) {
        ui->ShouldBeImmediate = true;
    }
    // The RestoreTutorialState methods of MinionStep and UpgradeHomeStep put the buildings first;
    // the other calls put the interface first.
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

void StagedStep::SetPanelText(const Engine::Ref<TutorialBottomPanel>& panel, const char* text) {
    if (TutorialBottomPanel* p = panel.Get()) {
        p->SetText(text);
    }
}

void StagedStep::ClosePanel(const Engine::Ref<TutorialBottomPanel>& panel) {
    if (TutorialBottomPanel* p = panel.Get()) {
        p->ClosePanel();
    }
}

// Turns the closing of a popup into something a step can await. With no popup, or one that has
// closed, the source completes at once, because the step would otherwise wait for an event that is
// not coming. In the other case the delegate holds a bare pointer to `closed`, so the source must
// outlive the connection; the steps disconnect it in their Dispose.
void StagedStep::WaitForClosing(Tessel::UI::Popup* popup, Engine::CompletionSource<>& closed,
                                Engine::Connection& connection) {
    if (!popup || popup->HasClosed()) {
        closed.TryComplete();
        return;
    }
    connection = popup->Closing().Add(
        Engine::Delegate<>::KeptFor(popup, [done = &closed] { done->TryComplete(); }));
}

// Throws instead of returning null, so the steps use the result unchecked. A carrier without a
// current profile and a profile without the component give different messages; `what` serves only
// to name the component in the second.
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
    // A creator that throws does not stop the settings check: the exception becomes a reported
    // problem and the caller gets null, on which the CheckSettings methods return early.
    try {
        return carrier->DefaultUserCreator()->Create<Tessel::Backbone::Users::User>();
    } catch (const std::exception& e) {
        report.Problem(field, "a new profile cannot be made: " + Engine::ExceptionText(e));
        return nullptr;
    }
}

}  // namespace

// --- VisitingStep ------------------------------------------------------------------------

void VisitingStep::SetFollowing(bool following) {
    if (Harvesting::CameraMovementController* c = _cameraMovementController.Get()) {
        c->IsControlling = following;
    }
}

// Without a camera guide this finishes with no flight, so Visit still runs its `arrived` action
// and its stay.
Engine::Task<> VisitingStep::Fly(const CameraMoveData& move) {
    if (CameraTutorialController* g = _cameraTutorialController.Get()) {
        co_await g->DoMove(move);
    }
}

// Shows the player a place and comes back. The rig's following is off for the whole trip, since it
// would pull against the flight, and goes on again only after the flight back. The interface is
// left at None, so the caller has to set the state it wants afterwards. `arrived` is called
// without a check and must not be empty. Both moves are held by reference across the waits, which
// is why the callers pass their own fields and await the result.
Engine::Task<> VisitingStep::Visit(const CameraMoveData& there, int32_t stayMilliseconds,
                                   const CameraMoveData& back, std::function<void()> arrived) {
    SetInterface(UiHideState::None);
    SetFollowing(false);
    co_await Fly(there);
    arrived();
    co_await Engine::Delay(stayMilliseconds);
    co_await Fly(back);
    SetFollowing(true);
}

void VisitingStep::ShowArrow(Engine::Transform* target) {
    if (NavigationPointerController* a = _navigationPointerController.Get()) {
        // The target is set before the arrow is asked to show, so it does not appear pointing at
        // the target of an earlier step.
        a->SetTarget(target);
        a->IsVisible = true;
    }
}

void VisitingStep::HideArrow() {
    if (NavigationPointerController* a = _navigationPointerController.Get()) {
        // Only the wish to show the arrow is withdrawn; its target stays set until the next
        // ShowArrow.
        a->IsVisible = false;
    }
}

// --- MovementTutorialStep ------------------------------------------------------------

void MovementTutorialStep::RestoreTutorialState() {
    Restore(UiHideState::None, BuildingViewsHideState::None, true);
}

void MovementTutorialStep::Initialize() {
    SetBuildings(BuildingViewsHideState::None);
    if (Harvesting::Joystick* stick = _floatingJoystick.Get()) {
        _dragged = stick->Dragged().Add({this, &MovementTutorialStep::HandleJoystickInput});
    }
    _reachedBefore = Record().goalReached;  // touched while the hint went, then a restart
}

// The joystick state is set even when the goal was reached before a restart, because it is what
// the step leaves behind; only the hint and the waits are skipped.
Engine::Task<> MovementTutorialStep::Execute() {
    SetInterface(UiHideState::JoystickView);
    if (_reachedBefore) {
        co_return;
    }
    if (Tessel::UI::Panel* hint = _movementTutorialPanel.Get()) {
        co_await hint->Show();
    }
    // Dragging is listened for from Initialize on, so a drag made while the hint was still coming
    // in has already completed this source and the player is not asked for a second one.
    co_await _waitForInput;
    // The panel is fetched again after the wait, as the reference may no longer lead to one.
    if (Tessel::UI::Panel* hint = _movementTutorialPanel.Get()) {
        co_await hint->Hide();
    }
    co_await Engine::Delay(_afterHideWaitMiliseconds);
}

void MovementTutorialStep::Dispose() {
    _dragged.Disconnect();
}

// Runs for each drag until Dispose disconnects it. The first one settles the goal and later ones
// find the source already completed.
void MovementTutorialStep::HandleJoystickInput() {
    NoteGoalReached();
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
    // Read after the handler was called by hand above, because that call may have completed the
    // task. With a target of 10 and a saved amount of 10, the step counts as reached even if the
    // record held no note.
    _reachedBefore = Record().goalReached || _collectingTask.IsCompleted();
    // This staging is done whether or not the goal was reached before; Execute undoes it in the
    // one case, and Visit takes it over in the other.
    SetFollowing(false);
    SetInterface(UiHideState::None);
    ShowArrow(_berriesPosition.Get());
}

Engine::Task<> CollectJuiceStep::Execute() {
    if (_reachedBefore) {
        // Brings about the same interface state as the full run below. Following must be switched
        // on here because Initialize switched it off and no Visit will switch it back.
        Restore(UiHideState::HarvestingData, BuildingViewsHideState::None, true);
        SetFollowing(true);
        co_return;
    }
    // The counter gets its target only once the camera is at the berries, so the text in the
    // bottom panel starts there and not during the flight.
    co_await Visit(_moveToBerries, _onBerriesMilliseconds, _moveBack, [this] {
        if (CollectTargetTextController* counter = _collectTargetTextController.Get()) {
            counter->JuiceTarget = _targetJuiceAmount;
        }
    });
    SetInterface(UiHideState::HarvestingData);
    // Returns at once if the target was met during the visit, since the task keeps its completion.
    co_await _collectingTask;
}

void CollectJuiceStep::Dispose() {
    _amountChanged.Disconnect();
    HideArrow();
}

// Makes a fresh profile and compares its container with the target. A target of 30 against a
// capacity of 20 is reported, because the amount could never get there; a target of 20 passes, as
// the handler accepts an amount equal to the target.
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

// Called on each change and once by hand from Initialize. The comparison is not an equality, so an
// amount that jumps from 9 to 12 still meets a target of 10. A later drop below the target takes
// nothing back.
void CollectJuiceStep::HandleJuiceAmountChanged(uint32_t amount) {
    if (amount >= _targetJuiceAmount) {
        NoteGoalReached();
        _collectingTask.TryComplete();
    }
}

// --- ExchangeJuiceStep ----------------------------------------------------------------

void ExchangeJuiceStep::RestoreTutorialState() {
    Restore(UiHideState::None, BuildingViewsHideState::None, true);
}

void ExchangeJuiceStep::Initialize() {
    using Users::HarvesterContainer::HarvesterContainerComponent;
    _buildingsComponent =
        FromProfile<Users::Buildings::BuildingsComponent>(_userCarrier, "buildings component");
    if (const auto& processor = _buildingsComponent->JuiceProcessor()) {
        // Asks for the guide in the exchange popup that opens next; Dispose withdraws the request
        // if no popup took it up.
        processor->SetShouldShowTutorialOnNextPopupOpen(true);
    }
    _harvesterContainerComponent =
        FromProfile<HarvesterContainerComponent>(_userCarrier, "harvester container");
    _cleared = _harvesterContainerComponent->Cleared().Add(
        {this, &ExchangeJuiceStep::HandleHarvesterContainerCleared});
    // The step begins with the collected juice on the back; an empty
    // container means the exchange was made before a restart.
    _reachedBefore = Record().goalReached || _harvesterContainerComponent->AmountValue() == 0;
    if (_reachedBefore) {
        _harvesterClearTask.TryComplete();
    }
    auto* view = _juiceProcessorBuildingView.Get();
    ShowArrow(view ? view->GetTransform() : nullptr);
}

Engine::Task<> ExchangeJuiceStep::Execute() {
    if (_reachedBefore) {
        // The same states the full run ends with, so the next step finds the scene alike after a
        // restart.
        Restore(UiHideState::HarvestingData, BuildingViewsHideState::JuiceExchange, true);
        co_return;
    }
    co_await Visit(_moveTo, _cameraStayMilliseconds, _moveBack,
                   [this] { SetBuildings(BuildingViewsHideState::JuiceExchange); });
    SetPanelText(_tutorialBottomPanel, "tutorial.exchange");
    SetInterface(UiHideState::HarvestingData);
    co_await _harvesterClearTask;
    auto* view = _juiceProcessorBuildingView.Get();
    // The popup is looked up only after the container was cleared, when the one used for the
    // exchange may still be open. If it is gone already, the step ends without a further wait.
    WaitForClosing(view ? view->CurrentExchangePopup() : nullptr, _waitForPopupClose, _closing);
    co_await _waitForPopupClose;
}

// Both connections go first, so closing the popup below no longer reaches this step's sources. The
// buildings component is checked for null because Initialize may have thrown before setting it.
void ExchangeJuiceStep::Dispose() {
    _cleared.Disconnect();
    _closing.Disconnect();
    // Not taken up by a popup (the exchange came before a restart): the
    // guide stays with this step rather than meeting a later exchange.
    if (_buildingsComponent && _buildingsComponent->JuiceProcessor()) {
        _buildingsComponent->JuiceProcessor()->SetShouldShowTutorialOnNextPopupOpen(false);
    }
    if (auto* view = _juiceProcessorBuildingView.Get()) {
        view->CloseExchangePopup();
    }
    HideArrow();
    ClosePanel(_tutorialBottomPanel);
}

void ExchangeJuiceStep::HandleHarvesterContainerCleared() {
    NoteGoalReached();
    _harvesterClearTask.TryComplete();
}

// --- MinionStep ---------------------------------------------------------------------------

void MinionStep::RestoreTutorialState() {
    Restore(UiHideState::UpgradesTutorial, BuildingViewsHideState::JuiceExchange, false);
}

void MinionStep::Initialize() {
    SetInterface(UiHideState::UpgradesTutorial);
    SetBuildings(BuildingViewsHideState::JuiceExchange);
    _buildingsComponent =
        FromProfile<Users::Buildings::BuildingsComponent>(_userCarrier, "buildings component");
    _economicComponent = FromProfile<Tessel::Backbone::Users::Components::EconomicComponent>(
        _userCarrier, "economic component");
    if (_buildingsComponent->MinionBuildings().empty()) {
        throw Engine::IndexOutOfRange(LogContextName() + ": the profile has no minion building");
    }
    // Only the first minion building is watched; a level gained by another one does not end the
    // step.
    _minionBuilding = _buildingsComponent->MinionBuildings().front();
    _levelChanged =
        _minionBuilding->LevelChanged().Add({this, &MinionStep::HandleMinionBuildingLevelChange});
    // Bought before a restart that came before its popup closed: the step
    // would otherwise wait for a second level.
    _reachedBefore = Record().goalReached || _minionBuilding->IsBuilt();
    if (_reachedBefore) {
        _minionUpgradeTask.TryComplete();
    }
    auto* view = _minionBuildingView.Get();
    if (view) {
        _creatingPopup = view->CreatingPopup().Add({this, &MinionStep::OnCreatingViewPopup});
    }
    ShowArrow(view ? view->GetTransform() : nullptr);
}

Engine::Task<> MinionStep::Execute() {
    if (_reachedBefore) {
        // The end state of the full run: the minion building has to be shown here because its
        // reveal otherwise happens on arrival in Visit, which is skipped.
        Restore(UiHideState::HarvestingData,
                BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion, true);
        co_return;
    }
    co_await Visit(_moveTo, _cameraStayMilliseconds, _moveBack, [this] {
        SetBuildings(BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion);
    });
    auto* view = _minionBuildingView.Get();
    // Initialize already aimed the arrow; it is aimed again with the view as it is after the
    // flight.
    ShowArrow(view ? view->GetTransform() : nullptr);
    SetInterface(UiHideState::HarvestingData);
    SetPanelText(_tutorialBottomPanel, "tutorial.build_minions");
    co_await _minionUpgradeTask;
    view = _minionBuildingView.Get();
    // The purchase is made inside the popup, so the step holds on until the player has closed it
    // and the next step does not start underneath it.
    WaitForClosing(view ? view->CurrentPopup() : nullptr, _waitForPopupClose, _closing);
    co_await _waitForPopupClose;
}

void MinionStep::Dispose() {
    HideArrow();
    _levelChanged.Disconnect();
    _creatingPopup.Disconnect();
    _closing.Disconnect();
    ClosePanel(_tutorialBottomPanel);
}

// Runs whenever the view is about to make a popup, so the choice follows the coins the player has
// at that moment. The maximum level is tested first, which keeps a finished building from being
// asked for a price.
void MinionStep::OnCreatingViewPopup() {
    // The buy button is highlighted only when the player can pay for it.
    if (_minionBuilding && !_minionBuilding->IsMaxLevel() &&
        _economicComponent->OverlapsVolume(_minionBuilding->CurrentLevelData().PassPrice())) {
        _minionBuilding->SetShouldShowTutorialOnNextPopupOpen(true);
    }
}

// Any level change counts, without a look at the level. That is enough because a building that was
// already built is caught in Initialize.
void MinionStep::HandleMinionBuildingLevelChange() {
    NoteGoalReached();
    _minionUpgradeTask.TryComplete();
}

// --- ReceiveCoinsStep ---------------------------------------------------------------------

void ReceiveCoinsStep::RestoreTutorialState() {
    Restore(UiHideState::UpgradesTutorial,
            BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion, true);
}

void ReceiveCoinsStep::Initialize() {
    SetInterface(UiHideState::UpgradesTutorial);
    SetBuildings(BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion);
    // Paid before a restart that came before the step's end was written:
    // the gift is never paid twice.
    if (Record().goalReached) {
        // Completed here so that Execute passes straight through: no gift is created and no
        // handler is connected on this path.
        _waitForPopupClose.TryComplete();
        return;
    }
    Tessel::UI::PopupsSpawner* spawner = _popupsSpawner.Get();
    if (!spawner || !_bonusPopup) {
        throw Engine::NullReference(LogContextName() + " needs the popups' spawner and the gift");
    }
    auto* gift = spawner->CreatePopup<BonusPopup>(*_bonusPopup);
    // Noted before the coins arrive, so that every save that holds them
    // holds the note too.
    _paying = gift->Paying().Add({this, &ReceiveCoinsStep::HandlePaying});
    // The gift counts as taken the moment it is paid: the step's end (and
    // the profile written with it) then comes in the same frame as the
    // coins, so a pause while the popup fades cannot pay it a second time.
    _paid = gift->Paid().Add({this, &ReceiveCoinsStep::HandlePopupConfirmation});
    _closing = gift->Closing().Add({this, &ReceiveCoinsStep::HandlePopupConfirmation});
    gift->Show().Forget();  // the popup owns its show
}

Engine::Task<> ReceiveCoinsStep::Execute() {
    co_await _waitForPopupClose;
}

// The popup is not closed here, since the step can end at the payment while the popup is still on
// its way out.
void ReceiveCoinsStep::Dispose() {
    _paying.Disconnect();
    _paid.Disconnect();
    _closing.Disconnect();
}

// Checks that the gift lets a new player take the step that follows. The price is taken from a
// fresh profile and the amount from the popup's prototype, so neither needs a running game.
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
    // The largest value stands for "none found" and remains if the profile has no upgrades
    // component, or no ladder that is below its maximum and priced in the gift's currency. With
    // prices of 30 and 50, a gift of 40 passes against the cheapest, 30, and a gift of 20 is
    // reported.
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

void ReceiveCoinsStep::HandlePaying() {
    NoteGoalReached();
}

// Serves both the payment and the closing. Whichever comes first ends the wait, and the other then
// changes nothing; a popup closed without payment still lets the step go on.
void ReceiveCoinsStep::HandlePopupConfirmation() {
    _waitForPopupClose.TryComplete();
}

// --- BuyUpgradeStep -----------------------------------------------------------------------

void BuyUpgradeStep::RestoreTutorialState() {
    // As the gift left it: with no markings the buildings would take no
    // visit until the home step shows them again.
    Restore(UiHideState::UpgradesTutorial,
            BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion, true);
}

void BuyUpgradeStep::Initialize() {
    _buildingsComponent =
        FromProfile<Users::Buildings::BuildingsComponent>(_userCarrier, "buildings component");
    if (const auto& shop = _buildingsComponent->Shop()) {
        shop->SetShouldShowTutorialOnNextPopupOpen(true);
    }
    _upgradesComponent =
        FromProfile<Users::Upgrades::UpgradesComponent>(_userCarrier, "upgrades component");
    // The levels bought when the step first began, kept in its record: a
    // level bought before a restart that came before the popup closed must
    // not send the player back to a button whose next level they cannot pay.
    TutorialStepRecord& record = Record();
    // A negative count means that none has been noted yet. If 3 levels are noted at the first
    // start and the profile holds 4 after a restart, 4 > 3 marks the step as reached; overwriting
    // the 3 would lose that purchase.
    if (record.startCount < 0) {
        record.startCount = LevelsBought();
    }
    _reachedBefore = record.goalReached || LevelsBought() > record.startCount;
    for (const auto& ladder : _upgradesComponent->StatUpgrades) {
        _levelsChanged.push_back(
            ladder->LevelChanged().Add({this, &BuyUpgradeStep::HandleLevelChanged}));
    }
    SetInterface(UiHideState::UpgradesTutorial);
}

// Adds up all ladders, so a level on any one of them counts as the purchase: levels 1, 0 and 2
// give 3. Needs the upgrades component, which Initialize fetches before its first call.
int32_t BuyUpgradeStep::LevelsBought() const {
    int32_t levels = 0;
    for (const auto& ladder : _upgradesComponent->StatUpgrades) {
        levels += ladder->Level();
    }
    return levels;
}

// Only notes the goal. Execute is not released by the purchase but by the closing of the popup.
void BuyUpgradeStep::HandleLevelChanged() {
    if (LevelsBought() > Record().startCount) {
        NoteGoalReached();
    }
}

// Returns the first popup that is not closing and carries a guide in its tree, and hands that
// guide out through `guide`. When null is returned `guide` is untouched, so callers may use it
// only along with a popup.
Tessel::UI::Popup* BuyUpgradeStep::FindOpenedPopup(PopupTutorialController*& guide) const {
    if (Tessel::UI::PopupsSpawner* spawner = _popupsSpawner.Get()) {
        for (const auto& made : spawner->Popups()) {
            Tessel::UI::Popup* popup = made.Get();
            if (!popup || popup->IsClosing()) {
                continue;
            }
            if (auto* own = popup->Owner()->FindInTree<PopupTutorialController>(true)) {
                guide = own;
                return popup;
            }
        }
    }
    return nullptr;
}

Engine::Task<> BuyUpgradeStep::Execute() {
    if (_reachedBefore) {
        co_return;
    }
    PopupTutorialController* highlight = _popupTutorialController.Get();
    if (!highlight) {
        throw Engine::NullReference(LogContextName() + " has no guide for the upgrades button");
    }
    PopupTutorialController* guide = nullptr;
    Tessel::UI::Popup* popup = nullptr;
    // Ends in one of two ways: a popup with a guide is open, or none is although the button does
    // take a press, which is the error thrown below. Waiting a frame between tries keeps the loop
    // from spinning while the button is not ready.
    for (;;) {
        co_await highlight->ShowTutorial();
        popup = FindOpenedPopup(guide);
        if (popup || highlight->TargetTakesPress()) {
            break;
        }
        // The highlight had a button that took no press (still coming in):
        // it is shown again once the button can be pressed.
        co_await Engine::NextFrame();
    }
    if (!popup) {
        // The highlighted button must open the upgrades popup.
        throw Engine::InvalidOperation(LogContextName() +
                                       ": no upgrades popup is open after its button");
    }
    // Connected before the guide is shown, so a popup closed while the guide is still running is
    // not missed and the last wait returns at once.
    WaitForClosing(popup, _waitForPopupClose, _closing);
    co_await guide->ShowTutorial();
    co_await _waitForPopupClose;
}

// Each ladder has its own connection, and all must go, or a later purchase would still call into
// this step.
void BuyUpgradeStep::Dispose() {
    _closing.Disconnect();
    for (auto& connection : _levelsChanged) {
        connection.Disconnect();
    }
    _levelsChanged.clear();
}

// --- UpgradeHomeStep ----------------------------------------------------------------------

void UpgradeHomeStep::RestoreTutorialState() {
    Restore(UiHideState::UpgradesTutorial,
            BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion, false);
}

void UpgradeHomeStep::Initialize() {
    if (Island::BridgeController* bridge = _bridgeController.Get()) {
        bridge->IsTutorialBridge = true;  // it opens when this step says so
    }
    _buildingsComponent =
        FromProfile<Users::Buildings::BuildingsComponent>(_userCarrier, "buildings component");
    _economicComponent = FromProfile<Tessel::Backbone::Users::Components::EconomicComponent>(
        _userCarrier, "economic component");
    _homeBuilding = _buildingsComponent->Home();
    if (!_homeBuilding) {
        throw Engine::NullReference(LogContextName() + ": the profile has no home");
    }
    _levelChanged =
        _homeBuilding->LevelChanged().Add({this, &UpgradeHomeStep::HandleHomeLevelChange});
    // Built before a restart that came before its popup closed: the step
    // goes on to the bridge rather than waiting for a second level.
    _reachedBefore = Record().goalReached || _homeBuilding->IsBuilt();
    if (_reachedBefore) {
        _waitForUpgrade.TryComplete();
    }
    if (auto* view = _homeBuildingView.Get()) {
        _creatingPopup = view->CreatingPopup().Add({this, &UpgradeHomeStep::OnCreatingViewPopup});
    }
}

// The two branches meet at the bridge: an earlier purchase skips the visit to the home, the arrow
// and the popup, but the bridge is still opened, because that happens only in the visit at the
// end.
Engine::Task<> UpgradeHomeStep::Execute() {
    if (_reachedBefore) {
        // Built before a restart: straight on to the bridge it opens.
        SetBuildings(BuildingViewsHideState::All);
    } else {
        co_await Visit(_moveToHome, _cameraStayMilliseconds, _moveBackToCharacter,
                       [this] { SetBuildings(BuildingViewsHideState::All); });
        auto* view = _homeBuildingView.Get();
        ShowArrow(view ? view->GetTransform() : nullptr);
        SetPanelText(_tutorialBottomPanel, "tutorial.build_home");
        SetInterface(UiHideState::UpgradesTutorial);
        co_await _waitForUpgrade;
        // The instruction goes as soon as the home is bought, while its popup may still be open.
        FadeOutPanel();
        view = _homeBuildingView.Get();
        WaitForClosing(view ? view->CurrentPopup() : nullptr, _waitForPopupClose, _closing);
        co_await _waitForPopupClose;
    }
    // Taken away before the camera leaves for the bridge, since the arrow would otherwise keep
    // pointing at the finished home.
    HideArrow();
    co_await Visit(_moveToBridge, _cameraStayMilliseconds, _moveBackToCharacter, [this] {
        if (Island::BridgeController* bridge = _bridgeController.Get()) {
            bridge->OpenBridge();
        }
    });
    // Visit left the interface at None, and with the last visit done everything is shown.
    SetInterface(UiHideState::All);
}

// Leaves the whole interface and all buildings shown however far Execute got, so a step cut short
// in the middle of a visit does not leave the screen bare.
void UpgradeHomeStep::Dispose() {
    if (Island::BridgeController* bridge = _bridgeController.Get()) {
        bridge->IsTutorialBridge = false;  // later home levels open later bridges
    }
    _levelChanged.Disconnect();
    SetInterface(UiHideState::All);
    SetBuildings(BuildingViewsHideState::All);
    FadeOutPanel();
    _creatingPopup.Disconnect();
    _closing.Disconnect();
}

void UpgradeHomeStep::FadeOutPanel() {
    ClosePanel(_tutorialBottomPanel);  // the one fade of the panel's group
}

// The price is looked at each time a popup is being made, so a player who comes back with enough
// coins gets the highlight that an earlier popup did not have.
void UpgradeHomeStep::OnCreatingViewPopup() {
    if (_homeBuilding && !_homeBuilding->IsMaxLevel() &&
        _economicComponent->OverlapsVolume(_homeBuilding->CurrentLevelData().PassPrice())) {
        _homeBuilding->SetShouldShowTutorialOnNextPopupOpen(true);
    }
}

// The note comes before the release, so it already stands when Execute goes on to the popup and
// the bridge.
void UpgradeHomeStep::HandleHomeLevelChange() {
    NoteGoalReached();
    _waitForUpgrade.TryComplete();
}

}  // namespace Zembrin::Bramblewick::Tutorial::Steps
