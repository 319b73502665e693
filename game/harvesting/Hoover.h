#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/Audio.h"
#include "engine/tween/Tween.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/stats/Stats.h"
#include "game/harvesting/Bushes.h"

namespace Zembrin::Tessel::Backbone::Users::Components {
class AudioSettingsComponent;
}
namespace Zembrin::Bramblewick::Users::VibrationSettings {
class VibrationSettingsComponent;
}
namespace Zembrin::Bramblewick::Users {
class OutfitsComponent;
}
namespace Zembrin::Bramblewick::Outfits::Hoovers {
class HoverOutfit;
}

namespace Zembrin::Bramblewick::Harvesting {

class BackpackController;
class FloatingItemComponent;
class FloatingItemPool;

// The vacuum tool of the character and of every minion: it keeps the bushes
// in its reach, works on the nearest one that has berries and turns every
// berry that arrives into juice for its backpack, until the backpack is full.
class HooverController : public Engine::Component {
public:
    bool isCharacter = true;
    Engine::Ref<Engine::Transform> hooverPointTransform;         // the mouth
    Engine::Ref<Engine::Transform> hooverDestroyPointTransform;  // where berries end
    Engine::Ref<Engine::Transform> hoverNeck;                    // the hose
    float opacity = 1.5f;                                        // of the material while working
    // Raised in every frame in which no bush in reach has a berry to give.
    Engine::EventView<> OnSelectedBushEmpty() { return _onSelectedBushEmpty; }

    // The material's property names, as the engine numbers them.
    static const int32_t PropertyGlow;
    static const int32_t PropertySpeed;
    static const int32_t PropertyOpacity;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("isCharacter", self.isCharacter);
        v.Field("_damage", self._damage);
        v.Field("hooverPointTransform", self.hooverPointTransform);
        v.Field("hooverDestroyPointTransform", self.hooverDestroyPointTransform);
        v.Field("_meshRenderer", self._meshRenderer);
        v.Field("hoverNeck", self.hoverNeck);
        v.Field("_backpackController", self._backpackController);
        v.Field("_floatingItemComponent", self._floatingItemComponent);
        v.Field("_audioSource", self._audioSource);
        v.Field("_lootBonus", self._lootBonus);
        v.Field("_sizeUp", self._sizeUp);
        v.Field("_power", self._power);
        v.Field("_userCarrier", self._userCarrier);
        v.Field("opacity", self.opacity);
    }

    // A minion's hoover: its bonus per berry, its power and its size (the
    // pool is not needed: labels come from the scene's).
    void SetState(uint32_t harvestBonus, float damage, float sizeUp,
                  FloatingItemPool* floatingItemPool);
    void SetBonus(uint32_t bonus) { _minionHarvestBonus = bonus; }
    void PowerUp(int32_t value) { _damage = static_cast<float>(value); }
    void HooverSizeUp(float size);
    void SetActiveHoover(bool active);
    // The nearest of the bushes; the first of equals; null for none.
    BushController* GetClosestBush(const std::vector<BushController*>& bushes) const;

    // A berry arrived worth `juice`.
    void ReceiveJuice(uint32_t juice);

    float Damage() const { return _damage; }
    bool IsHooverActive() const { return _hooverIsActive; }
    float LootBonusRemainder() const { return _lootBonusRemainder; }
    size_t BushesInRangeCount() const { return _bushesInRange.size(); }
    BushController* BushInRange(size_t index) const { return _bushesInRange[index].Get(); }
    Engine::Material* HooverMaterial() const { return _material; }
    uint32_t MinionHarvestBonus() const { return _minionHarvestBonus; }

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEntered(Engine::Volume* other) override;
    void OnTriggerLeft(Engine::Volume* other) override;

private:
    std::vector<Engine::Ref<BushController>> _bushesInRange;
    float _damage = 1.0f;
    Engine::Ref<Engine::MeshVisual> _meshRenderer;
    Engine::Ref<BackpackController> _backpackController;
    Engine::Ref<FloatingItemComponent> _floatingItemComponent;
    Engine::Ref<Engine::SoundSource> _audioSource;
    ZembrinGames::Tessel::Stats::FloatStatModel* _lootBonus = nullptr;
    ZembrinGames::Tessel::Stats::FloatStatModel* _sizeUp = nullptr;
    ZembrinGames::Tessel::Stats::IntStatModel* _power = nullptr;
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    ZembrinGames::Tessel::Stats::Stat<float>* _lootBonusRatioStat = nullptr;
    uint32_t _minionHarvestBonus = 0;
    Engine::Material* _material = nullptr;
    bool _hooverIsActive = true;
    float _lootBonusRemainder = 0.0f;
    Tessel::Backbone::Reactive<bool>* _vibrationIsOn = nullptr;
    Tessel::Backbone::Reactive<bool>* _musicIsOn = nullptr;
    Tessel::Backbone::IReadonlyReactive<float>* _sizeUpCurrent = nullptr;
    Tessel::Backbone::IReadonlyReactive<int32_t>* _powerCurrent = nullptr;

    // What the reactive values above live in, kept alive with the hoover.
    std::shared_ptr<ZembrinGames::Tessel::Stats::StatsContainer> _stats;
    std::shared_ptr<Users::VibrationSettings::VibrationSettingsComponent> _vibration;
    std::shared_ptr<Tessel::Backbone::Users::Components::AudioSettingsComponent> _audio;
    // The bushes of this frame that have berries; kept to be refilled.
    std::vector<BushController*> _candidates;
    Engine::Tween _neckShake;
    Engine::Event<> _onSelectedBushEmpty;
};

// Shows the model of the hoover outfit the player wears, as its child.
class HooverSpawner : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
    }

    // Replaces the model shown with the outfit's. An outfit without a look
    // leaves the model shown as it is.
    void SwapHoover(std::shared_ptr<Outfits::Hoovers::HoverOutfit> hoverOutfit);
    Engine::SceneObject* Model() const { return _model.Get(); }

protected:
    void OnStart() override;

private:
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<Users::OutfitsComponent> _outfits;
    // The model shown: the one placed under it until the first swap.
    Engine::Ref<Engine::SceneObject> _model;
};

}  // namespace Zembrin::Bramblewick::Harvesting
