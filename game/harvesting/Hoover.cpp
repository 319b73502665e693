/*
 * Carries berries from the bushes in reach to the backpack. Trigger events fill the list of
 * bushes, and frame by frame the nearest one with ready berries is picked, with ReceiveJuice
 * handed over as the callback for its juice. ReceiveJuice applies the bonus, fills the backpack
 * and gives sound, vibration and label. The character's power, size and loot bonus follow the
 * profile's stats, while other hoovers take their values from SetState. HooverSpawner stands
 * apart: it keeps one outfit model under its own transform and swaps it when the outfit changes.
 */
#include "game/harvesting/Hoover.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/Clone.h"
#include "engine/objects/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "game/harvesting/Backpacks.h"
#include "game/outfits/Outfits.h"
#include "game/shared/FloatingTexts.h"
#include "game/shared/VibrationSettingsComponent.h"

namespace Zembrin::Bramblewick::Harvesting {

using Engine::Vector3;
using Tessel::Backbone::Users::Components::AudioSettingsComponent;
using Tessel::Backbone::Users::Components::StatsComponent;
using Users::HarvesterContainer::HarvesterContainerAddingResult;
using Users::VibrationSettings::VibrationSettingsComponent;

const int32_t HooverController::PropertyGlow = Engine::Material::PropertyToId("Glow");
const int32_t HooverController::PropertySpeed = Engine::Material::PropertyToId("SuctionSpeed");
const int32_t HooverController::PropertyOpacity = Engine::Material::PropertyToId("Opacity");

void HooverController::OnStart() {
    // Without a renderer _material stays null, and SetActiveHoover then skips the material
    // settings.
    if (_meshRenderer) {
        _material = _meshRenderer->OwnMaterial();
    }
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::InvalidOperation("The hoover has no profile to work for");
    }
    const auto& user = _userCarrier->Current;
    auto stats = user->GetComponent<StatsComponent>();
    _stats = stats->Stats;
    _vibration = user->GetComponent<VibrationSettingsComponent>();
    _vibrationIsOn = &_vibration->IsOn;
    _audio = user->GetComponent<AudioSettingsComponent>();
    _musicIsOn = &_audio->MasterState;
    _candidates.reserve(8);
    _bushesInRange.reserve(8);
    // A minion's hoover stops here: its damage and scale come from SetState, and
    // _lootBonusRatioStat stays null.
    if (!isCharacter) {
        return;
    }
    if (!_lootBonus || !_power || !_sizeUp) {
        throw Engine::NullReference(
            "The character's hoover needs its loot bonus, power and size stat models");
    }
    _lootBonusRatioStat = &stats->Find<float>(_lootBonus);
    _powerCurrent = &stats->Find<int32_t>(_power).Current();
    // The present value is read by hand, and the subscription passes later changes to PowerUp.
    // Size is handled the same way below.
    _damage = static_cast<float>(_powerCurrent->Value());
    Keep(_powerCurrent->ValueChanged().Add(this, &HooverController::PowerUp));
    _sizeUpCurrent = &stats->Find<float>(_sizeUp).Current();
    HooverSizeUp(_sizeUpCurrent->Value());
    Keep(_sizeUpCurrent->ValueChanged().Add(this, &HooverController::HooverSizeUp));
}

// sizeUp is added to a scale of 1 on all three axes, so 0.25 gives 1.25.
void HooverController::SetState(uint32_t harvestBonus, float damage, float sizeUp,
                                FloatingItemPool* /*floatingItemPool*/) {
    _minionHarvestBonus = harvestBonus;
    _damage = damage;
    GetTransform()->SetLocalScale(Vector3(1.0f + sizeUp));
}

// Here size is the scale itself, not an addition: 1.25 sets x and y to 1.25, and z keeps what it
// had.
void HooverController::HooverSizeUp(float size) {
    Engine::Transform* self = GetTransform();
    self->SetLocalScale(Vector3(size, size, self->LocalScale().z));
}

void HooverController::OnTriggerEntered(Engine::Volume* other) {
    if (!other || !_backpackController) {
        return;
    }
    auto* bush = other->GetComponent<BushController>();
    if (!bush) {
        return;
    }
    // A bush that enters while the backpack is full is not held. It has to leave and enter again
    // once there is room.
    if (_backpackController->CurrentJuice() < _backpackController->Capacity()) {
        _bushesInRange.emplace_back(bush);
        bush->ShakeBerry(hooverDestroyPointTransform.Get());
    }
}

void HooverController::OnTriggerLeft(Engine::Volume* other) {
    if (!other) {
        return;  // gone: the frame step forgets it
    }
    auto* bush = other->GetComponent<BushController>();
    if (!bush) {
        return;
    }
    auto it = std::find_if(_bushesInRange.begin(), _bushesInRange.end(),
                           [bush](const auto& held) { return held.Get() == bush; });
    // A bush that was never held, or that OnFrame dropped at a full backpack, is not found here,
    // so its leaving changes nothing.
    if (it != _bushesInRange.end()) {
        _bushesInRange.erase(it);
        bush->DisablePickBerry();
    }
}

BushController* HooverController::GetClosestBush(const std::vector<BushController*>& bushes) const {
    if (bushes.empty()) {
        return nullptr;  // most frames of a hoover with nothing in reach
    }
    const Vector3 self = GetTransform()->Position();
    BushController* closest = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    // The pointers are followed unchecked, so the caller must pass live bushes, as OnFrame does.
    for (BushController* bush : bushes) {
        const float distance = glm::distance(self, bush->GetTransform()->Position());
        if (distance < nearest) {
            nearest = distance;
            closest = bush;
        }
    }
    return closest;
}

void HooverController::OnFrame() {
    if (!_backpackController) {
        return;
    }
    // Destroyed bushes go first, because the loops below follow the remaining references without a
    // check.
    std::erase_if(_bushesInRange, [](const auto& bush) { return !bush; });
    _candidates.clear();
    for (const auto& bush : _bushesInRange) {
        if (bush->HasReadyBerries()) {
            _candidates.push_back(bush.Get());
        }
    }
    if (BushController* closest = GetClosestBush(_candidates)) {
        // This asks about the berry's plain value. ReceiveJuice asks again with the bonus applied,
        // since that amount can differ.
        if (_backpackController->CanAddJuice(closest->juicyValue) ==
            HarvesterContainerAddingResult::Unable) {
            // Full: every berry rests, and the bushes come back only by
            // leaving the reach and entering it again.
            for (const auto& bush : _bushesInRange) {
                bush->DisablePickBerry();
            }
            // The working look is not touched in this frame. The next one finds the list empty,
            // unless a bush has entered since, and switches the look off.
            _bushesInRange.clear();
            return;
        }
        closest->TryPickBerry(hooverDestroyPointTransform.Get(), hooverPointTransform.Get(),
                              _damage, JuiceReceiver(this, &HooverController::ReceiveJuice));
    } else {
        _onSelectedBushEmpty.Raise();
    }
    const bool active = std::any_of(_bushesInRange.begin(), _bushesInRange.end(),
                                    [](const auto& bush) { return !bush->CheckForEmpty(); });
    // _hooverIsActive begins as true, so a hoover that starts with nothing in reach is given its
    // idle look by its first frame.
    if (active != _hooverIsActive) {
        SetActiveHoover(active);
    }
    // A berry is still to come: the "+N" waits for it rather than fading
    // between two tear-offs.
    if (active && _floatingItemComponent) {
        _floatingItemComponent->KeepOpen();
    }
}

void HooverController::ReceiveJuice(uint32_t juice) {
    uint32_t u = juice;
    if (isCharacter) {
        const float ratio = _lootBonusRatioStat ? _lootBonusRatioStat->CurrentValue() : 1.0f;
        // The fraction lost to rounding down is carried to the next berry. With a ratio of 1.25
        // and berries worth 1, the sums are 1.25, 1.5, 1.75 and 2.0, so four berries give 1, 1, 1
        // and 2.
        float v = ratio * static_cast<float>(juice) + _lootBonusRemainder;
        // A ratio that makes no juice makes none rather than wrapping round.
        if (!std::isfinite(v) || v < 0.0f) {
            // NaN and infinity end here too, which keeps them out of the remainder and so out of
            // later berries.
            v = 0.0f;
        }
        // Casting a float beyond the range of uint32_t is undefined, so the value is held at
        // 4,000,000,000, below the type's limit of 4,294,967,295.
        v = std::min(v, 4.0e9f);
        u = static_cast<uint32_t>(std::floor(v));
        _lootBonusRemainder = v - static_cast<float>(u);
    } else {
        // A minion's bonus is a flat addition per berry: juice 3 with a bonus of 2 gives 5.
        u = juice + _minionHarvestBonus;
    }
    if (!_backpackController ||
        _backpackController->CanAddJuice(u) == HarvesterContainerAddingResult::Unable) {
        return;
    }
    // A sound still playing is left to finish, so berries arriving close together do not restart
    // it.
    if (_audioSource && !_audioSource->IsPlaying() && _musicIsOn && _musicIsOn->Value()) {
        _audioSource->Play();
    }
    if (isCharacter && _vibrationIsOn && _vibrationIsOn->Value()) {
        Engine::Haptics::LightImpact();
    }
    uint32_t accepted = 0;
    try {
        accepted = _backpackController->AddJuice(u);
    } catch (const Engine::Exception& e) {
        // The balance refused it (its limit): the berry's juice is lost.
        Engine::Log::Error(std::string("The hoover's juice was not taken: ") + e.what(), this);
        return;
    }
    if (_floatingItemComponent) {
        // The label shows what AddJuice reported as taken, not the amount it was asked to take.
        _floatingItemComponent->SpawnValue(accepted);
    }
}

void HooverController::SetActiveHoover(bool active) {
    _hooverIsActive = active;
    if (_material) {
        _material->SetNumber(PropertyGlow, active ? 6.0f : 1.0f);
        _material->SetNumber(PropertySpeed, active ? 3.0f : 1.0f);
        _material->SetNumber(PropertyOpacity, active ? opacity : 0.5f);
    }
    if (!hoverNeck) {
        return;
    }
    // The old shake ends before anything else touches the neck, so it cannot go on writing the
    // scale after the idle branch has set it back to 1.
    _neckShake.Kill(true);
    if (active) {
        _neckShake =
            Engine::Tweens::ShakeScale(hoverNeck.Get(), 0.3f, 0.1f, 10, 90.0f, false).Repeat(-1);
    } else {
        hoverNeck->SetLocalScale(Vector3(1.0f));
    }
}

// --- HooverSpawner -------------------------------------------------------------

void HooverSpawner::OnStart() {
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::InvalidOperation("The hoover spawner has no profile to dress from");
    }
    _outfits = _userCarrier->Current->GetComponent<Users::OutfitsComponent>();
    // A model already placed as the first child is taken over before the first swap, so that
    // SwapHoover replaces it instead of adding a second one beside it.
    if (GetTransform()->ChildCount() > 0) {
        _model = GetTransform()->Child(0)->Owner();
    }
    // The outfit worn now is put on directly, and the subscription brings the later ones.
    SwapHoover(_outfits->CurrentHoverOutfit().Value());
    Keep(_outfits->CurrentHoverOutfit().ValueChanged().Add(this, &HooverSpawner::SwapHoover));
}

void HooverSpawner::SwapHoover(std::shared_ptr<Outfits::Hoovers::HoverOutfit> hoverOutfit) {
    // No outfit and an outfit without a template are treated alike, and both return before the old
    // model is destroyed.
    Engine::Template* look = hoverOutfit ? hoverOutfit->Template() : nullptr;
    if (!look) {
        Engine::Log::Warning("The hoover was given an outfit without a look; it keeps its own",
                             this);
        return;
    }
    // The model shown is the one kept here, not the first child: one
    // destroyed this frame stays a child until the frame ends.
    if (_model) {
        Engine::Object::Destroy(_model.Get());
    }
    // Keeping the clone in _model is what lets the next swap find and destroy it.
    _model = Engine::Clone(look->Prototype(), GetTransform(), false);
}

}  // namespace Zembrin::Bramblewick::Harvesting
