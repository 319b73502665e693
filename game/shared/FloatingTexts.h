#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "engine/services/Audio.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"

namespace Zembrin::Tessel::Backbone::Users::Components {
class AudioSettingsComponent;
}

namespace Zembrin::Bramblewick::Harvesting {

// A "+N" over a hoover: while gains keep coming it adds them up; a second
// after the last one it fades away. Its hoover keeps it open while it works,
// since the next berry's tear-off may take longer than that second.
class FloatingItem : public Engine::Component {
public:
    Engine::Ref<Engine::Text> textLabel;
    bool IsActive = false;  // counting and shown

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_maxTime", self._maxTime);
        v.Field("textLabel", self.textLabel);
    }

    // Starts a new total at the spawn point; without one it does nothing.
    void Initialize(Engine::Transform* spawnTransform, uint32_t value);
    // Adds to the total and shows it whole again.
    void SetValue(uint32_t value);
    // More is on its way: the wait before the fade starts again.
    void KeepOpen();
    void Disable();

    uint32_t Value() const { return _value; }

protected:
    void OnFrame() override;

private:
    void Show();
    void FadeOut();

    float _maxTime = 1.0f;
    float _time = 1.0f;
    uint32_t _value = 0;
    Engine::Ref<Engine::Transform> _spawnTransform;
    Engine::Tween _rise;
    Engine::Tween _fade;
};

// Where the labels come from: those placed under it, then copies of the
// template. One in the scene.
class FloatingItemPool : public Engine::Component {
public:
    Engine::Template* floatingItemTemplate = nullptr;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("floatingItemTemplate", self.floatingItemTemplate);
    }

    // The pool of the scene, found once; null when the scene has none.
    static FloatingItemPool* Instance();

    // Null (and an error in the log) when the template makes no label.
    FloatingItem* GetItemOrCreate();
    void ReturnItem(FloatingItem* item);

protected:
    void OnCreate() override;

private:
    std::vector<Engine::Ref<FloatingItem>> _floatingItems;
};

// A hoover's label, taken from the pool on its first gain and kept.
class FloatingItemComponent : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> spawnPoint;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("spawnPoint", self.spawnPoint);
    }

    void SpawnValue(uint32_t value);
    // Called while the hoover is still harvesting: the label shown keeps its
    // total open for the next berry.
    void KeepOpen();
    FloatingItem* Item() const { return _item.Get(); }

private:
    Engine::Ref<FloatingItem> _item;
};

// Coins rising over the juice processor after an exchange.
class FloatingGold : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_sprite", self._sprite);
        v.Field("_text", self._text);
    }

    void Initialize(const Engine::Vector3& position, uint32_t value);

private:
    Engine::Ref<Engine::Image> _sprite;
    Engine::Ref<Engine::Text> _text;
};

// The buttons' click and a purchase's reward, silent while the sound is
// switched off. One in the scene, with its click on the same object.
class UiSoundManger : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_rewardSound", self._rewardSound);
    }

    static UiSoundManger* Instance();
    void PlayClickSound();
    // After something is bought (may be left without a sound).
    void PlayRewardSound();

protected:
    void OnStart() override;

private:
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<Tessel::Backbone::Users::Components::AudioSettingsComponent> _audio;
    Tessel::Backbone::Reactive<bool>* _musicIsOn = nullptr;
    Engine::Ref<Engine::SoundSource> _rewardSound;
};

}  // namespace Zembrin::Bramblewick::Harvesting
