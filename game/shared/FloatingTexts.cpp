/*
 * Shows gains as floating "+N" labels and coins, and plays the interface's sounds. A gain enters
 * through FloatingItemComponent, which takes one label from the shared pool, then either adds to
 * its running total or starts a new one. The label counts itself down each frame and fades once no
 * gain or keep-open call has reset its timer. The pool and the sound manager are found by
 * searching the live scenes and are remembered in static references. The sound manager stays
 * silent until its start has found the profile's sound setting.
 */
#include "game/shared/FloatingTexts.h"

#include <algorithm>
#include <string>

#include <fmt/core.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/services/Audio.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiTweens.h"
#include "framework/backbone/components/SettingsComponents.h"

namespace Zembrin::Bramblewick::Harvesting {

using Engine::Transform;
using Engine::Vector3;

namespace {

// The first such component in the live scenes, searched for only when the
// one remembered is gone.
template <class T>
T* FindShared(Engine::Ref<T>& remembered) {
    // A miss is not remembered: while no scene holds a T, each call walks all the roots again and
    // returns null.
    if (!remembered) {
        if (Engine::World* world = Engine::World::Current()) {
            for (Engine::Scene* scene : world->Scenes()) {
                for (Engine::SceneObject* root : scene->Roots()) {
                    if (T* found = root->FindInTree<T>()) {
                        remembered = found;
                        return found;
                    }
                }
            }
        }
    }
    return remembered.Get();
}

// Changes the alpha alone, so the visual keeps its colour; null is accepted, which lets callers
// pass an unset reference.
void SetAlpha(Engine::UiVisual* visual, float alpha) {
    if (visual) {
        visual->color.a = alpha;
    }
}

// "+N", the number as the player's language writes it.
void ShowPlus(Engine::Text* text, uint32_t value) {
    if (text) {
        text->SetKey("float.plus", Engine::TextArgument::Of(value));
    }
}

}  // namespace

// --- FloatingItem ------------------------------------------------------------

void FloatingItem::Initialize(Transform* spawnTransform, uint32_t value) {
    // Returning before anything is changed leaves an idle label idle, so OnFrame never follows a
    // missing transform.
    if (!spawnTransform || spawnTransform->IsDestroyed()) {
        return;
    }
    _value = value;
    _spawnTransform = spawnTransform;
    _time = _maxTime;
    IsActive = true;
    Transform* self = GetTransform();
    self->SetPosition(spawnTransform->Position());
    Show();
    self->SetLocalScale(Vector3(1.0f));
    // A rise still under way from the last total would fight the new one.
    _rise.Kill();
    // The climb is a fifth of the starting height: from y = 2.0 the label rises to 2.4 over three
    // seconds.
    const float y = self->Position().y;
    _rise = Engine::Tweens::MoveY(self, y + 0.2f * y, 3.0f);
}

// A total of 3 followed by a gain of 2 reads "+5". The rise under way is not restarted, so the
// label keeps its height while it counts.
void FloatingItem::SetValue(uint32_t value) {
    _time = _maxTime;
    _value += value;
    Show();
}

void FloatingItem::KeepOpen() {
    // A label already fading is not brought back by this; it takes a new gain to show it again.
    if (IsActive) {
        _time = _maxTime;
    }
}

void FloatingItem::Show() {
    _fade.Kill();  // a fade under way is called off, not finished
    SetAlpha(textLabel.Get(), 1.0f);
    ShowPlus(textLabel.Get(), _value);
}

void FloatingItem::FadeOut() {
    // Cleared before the fade has run, so a gain arriving during those 0.4 seconds starts a fresh
    // total instead of adding to the old one.
    IsActive = false;
    if (textLabel) {
        _fade = Engine::Tweens::Fade(textLabel.Get(), 0.0f, 0.4f);
    }
}

void FloatingItem::Disable() {
    FadeOut();
}

void FloatingItem::OnFrame() {
    if (!IsActive) {
        return;
    }
    // The spawn point can be destroyed while the label floats; the label then fades where it is.
    if (!_spawnTransform) {
        FadeOut();
        return;
    }
    Transform* self = GetTransform();
    const Vector3 spawn = _spawnTransform->Position();
    // Follows the spawn point sideways only: y stays the label's own, because the rise tween is
    // moving it.
    self->SetPosition(Vector3(spawn.x, self->Position().y, spawn.z));
    _time -= Engine::Time::Delta();
    // Strictly below zero: with a wait of 1.0 and frames of 0.25, the fourth frame reaches 0 and
    // the fifth starts the fade.
    if (_time < 0.0f) {
        FadeOut();
        _time = _maxTime;
    }
}

// --- FloatingItemPool --------------------------------------------------------

namespace {
Engine::Ref<FloatingItemPool>& SharedPool() {
    // Outlives any one scene; once the pool it points to is destroyed the reference tests false
    // and FindShared searches again.
    static Engine::Ref<FloatingItemPool> pool;
    return pool;
}
}  // namespace

FloatingItemPool* FloatingItemPool::Instance() {
    return FindShared(SharedPool());
}

void FloatingItemPool::OnCreate() {
    for (FloatingItem* item : Owner()->FindAllInTree<FloatingItem>(true)) {
        _floatingItems.emplace_back(item);
    }
}

FloatingItem* FloatingItemPool::GetItemOrCreate() {
    // Labels are taken from the back, and references to labels destroyed since they were stored
    // are dropped on the way.
    while (!_floatingItems.empty()) {
        Engine::Ref<FloatingItem> item = std::move(_floatingItems.back());
        _floatingItems.pop_back();
        if (item) {
            return item.Get();
        }
    }
    if (!floatingItemTemplate) {
        Engine::Log::Error("The floating item pool is empty and has no template to copy", this);
        return nullptr;
    }
    Engine::SceneObject* copy =
        Engine::Clone(floatingItemTemplate->Prototype(), GetTransform(), true);
    auto* item = copy->GetComponent<FloatingItem>();
    if (!item) {
        Engine::Log::Error("The floating item template \"" + floatingItemTemplate->AssetPath() +
                               "\" has no FloatingItem on its root",
                           this);
        // The copy is useless without its label component, so it is removed and the null item is
        // returned below.
        Engine::Object::Destroy(copy);
    }
    return item;
}

void FloatingItemPool::ReturnItem(FloatingItem* item) {
    if (item) {
        _floatingItems.emplace_back(item);
    }
}

// --- FloatingItemComponent -----------------------------------------------------

void FloatingItemComponent::SpawnValue(uint32_t value) {
    // Nothing to float over: no label is taken or moved.
    if (!spawnPoint) {
        return;
    }
    // Also true once a held label has been destroyed, or when the pool gave none last time, so the
    // next gain asks the pool again.
    if (!_item) {
        FloatingItemPool* pool = FloatingItemPool::Instance();
        if (!pool) {
            Engine::Log::Error("No floating item pool in the scene to show a gain", this);
            return;
        }
        _item = pool->GetItemOrCreate();
        if (_item) {
            _item->Initialize(spawnPoint.Get(), value);
        }
        return;
    }
    if (_item->IsActive) {
        _item->SetValue(value);
    } else {
        _item->Initialize(spawnPoint.Get(), value);
    }
}

void FloatingItemComponent::KeepOpen() {
    if (_item) {
        _item->KeepOpen();
    }
}

// --- FloatingGold ------------------------------------------------------------

void FloatingGold::Initialize(const Vector3& position, uint32_t value) {
    Transform* self = GetTransform();
    // Tweens left from an earlier showing are completed first, since completing them writes their
    // end values; the position, scale and alpha set below must come after that.
    Engine::Tweens::Kill(self, true);
    if (_sprite) {
        Engine::Tweens::Kill(_sprite.Get(), true);
    }
    if (_text) {
        Engine::Tweens::Kill(_text.Get(), true);
    }
    self->SetPosition(position);
    self->SetLocalScale(Vector3(0.1f));
    SetAlpha(_sprite.Get(), 1.0f);
    SetAlpha(_text.Get(), 1.0f);
    ShowPlus(_text.Get(), value);
    // The target height is absolute, between 3.5 and 3.6, whatever height the coins start from;
    // the random part keeps several from ending level.
    Engine::Tweens::MoveY(self, 3.5f + Engine::Random::Between(0.0f, 0.1f), 3.0f);
    // Grows from 0.1 to 0.15 within the first third of a second.
    Engine::Tweens::Scale(self, self->LocalScale().x + 0.05f, 0.33f);
    if (_sprite) {
        // Picture and text are both gone after 1.5 seconds, halfway through the time of the rise.
        Engine::Tweens::Fade(_sprite.Get(), 0.0f, 1.0f).SetDelay(0.5f);
    }
    if (_text) {
        Engine::Tweens::Fade(_text.Get(), 0.0f, 1.0f).SetDelay(0.5f);
    }
}

// --- UiSoundManger -----------------------------------------------------------

namespace {
Engine::Ref<UiSoundManger>& SharedSoundManager() {
    static Engine::Ref<UiSoundManger> manager;
    return manager;
}
Engine::Ref<Engine::SoundSource>& SharedClickSource() {
    static Engine::Ref<Engine::SoundSource> source;
    return source;
}
}  // namespace

UiSoundManger* UiSoundManger::Instance() {
    return FindShared(SharedSoundManager());
}

void UiSoundManger::OnStart() {
    SharedClickSource() = GetComponent<Engine::SoundSource>();
    // Without a profile the setting pointer stays null, and both play methods then do nothing.
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::InvalidOperation("The interface sounds have no profile to ask about sound");
    }
    _audio = _userCarrier->Current
                 ->GetComponent<Tessel::Backbone::Users::Components::AudioSettingsComponent>();
    // Points into the component that _audio keeps alive, so the two must be replaced together. The
    // value is read at each play, so a switched setting counts from the next sound.
    _musicIsOn = &_audio->MasterState;
}

void UiSoundManger::PlayClickSound() {
    Engine::SoundSource* source = SharedClickSource().Get();
    if (source && _musicIsOn && _musicIsOn->Value()) {
        source->Play();
    }
}

void UiSoundManger::PlayRewardSound() {
    if (_rewardSound && _musicIsOn && _musicIsOn->Value()) {
        _rewardSound->Play();
    }
}

}  // namespace Zembrin::Bramblewick::Harvesting
