/*
 * Keeps a bridge shut until the home building reaches lvlIndex. At start it shows the barrier and
 * sign, takes the home from the current profile, subscribes to its level changes and runs the
 * check once by hand. Opening drops that subscription.
 */
#include "game/buildings/Bridges.h"

#include "engine/core/Exceptions.h"
#include "engine/objects/Transform.h"

namespace Zembrin::Bramblewick::Island {

void BridgeController::OnStart() {
    if (box) {
        box->SetActive(true);
    }
    if (signLabel) {
        signLabel->Owner()->SetActive(true);
        signLabel->SetKey("island.bridge_sign", Engine::TextArgument::Of(lvlIndex));
    }
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::InvalidOperation("The bridge has no profile to read the home's level from: " +
                                       Owner()->Path());
    }
    auto buildings = _userCarrier->Current->GetComponent<Users::Buildings::BuildingsComponent>();
    if (!buildings || !buildings->Home()) {
        throw Engine::NullReference("The bridge finds no home in the profile: " + Owner()->Path());
    }
    _homeBuilding = buildings->Home();
    _homeLevel = _homeBuilding->LevelChanged().Add(this, &BridgeController::LevelChanged);
    // A home already at the level may raise no further event, so the check also runs here, after
    // _homeLevel is set, because OpenBridge disconnects it.
    LevelChanged();
}

void BridgeController::LevelChanged() {
    // An inactive box counts as already open.
    if (IsTutorialBridge || !_homeBuilding || !box || !box->IsActiveInTree()) {
        return;
    }
    if (static_cast<int64_t>(_homeBuilding->Level()) >= static_cast<int64_t>(lvlIndex)) {
        OpenBridge();
    }
}

void BridgeController::OpenBridge() {
    if (box) {
        box->SetActive(false);
    }
    if (signLabel) {
        // The callback holds its own Ref and tests it, as the sign may be gone by then.
        Engine::Ref<Engine::SceneObject> sign(signLabel->Owner());
        _signShrink.Kill();
        _signShrink = Engine::Tweens::Scale(signLabel->GetTransform(), 0.0f, 0.5f).WhenDone([sign] {
            if (sign) {
                sign->SetActive(false);
            }
        });
    }
    _homeLevel.Disconnect();
}

}  // namespace Zembrin::Bramblewick::Island
