#pragma once

#include <memory>

#include "engine/assets/Template.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Particles.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tween.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/snippets/Popups.h"
#include "game/buildings/BuildingCards.h"
#include "game/buildings/BuildingPopups.h"
#include "game/buildings/Buildings.h"
#include "game/buildings/JuiceExchange.h"
#include "game/harvesting/Movement.h"
#include "game/shared/FloatingTexts.h"
#include "game/shared/VibrationSettingsComponent.h"

namespace Zembrin::Bramblewick::Buildings {

using Users::Buildings::BuildingsComponent;

// One building of the profile on the island: the look of its level (grown
// in when it changes, with a burst and a pulse), its popup while the
// character stands in its volume, and markings the tutorial hides and
// shows again.
template <class TBuilding>
class BuildingView : public Engine::Component {
public:
    using PopupKind = BuildingPopup<TBuilding>;

    // Just before a popup is made.
    Engine::EventView<> CreatingPopup() { return _creatingPopup; }

    // Static, so not virtual: a derived view with its own Reflect hides this one and has to call
    // it, or these seven shared fields are skipped.
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_buildingContainer", self._buildingContainer);
        v.Field("_particleSystem", self._particleSystem);
        v.Field("_popupsSpawner", self._popupsSpawner);
        v.Field("_collider", self._collider);
        v.Field("scaledArea", self.scaledArea);
        v.Field("_selectorArea", self._selectorArea);
    }

    const std::shared_ptr<TBuilding>& Building() const { return _building; }
    bool IsInteractable() const { return _isInteractable; }
    // The popup opened last; empty once it is gone.
    PopupKind* CurrentPopup() const { return _currentPopup.Get(); }
    Engine::SceneObject* BuildingViewInstance() const { return _buildingViewInstance.Get(); }

    void SetVisibility(bool state) {
        if (state) {
            ShowBuildingView();
        } else {
            HideBuildingViewImmediately();
        }
    }

    // Hides without animation. The order matters: running tweens are ended first, because one
    // still active would write over the zero scales set below.
    void HideBuildingViewImmediately() {
        if (!_isInteractable) {
            return;
        }
        if (_currentAnimation.IsActive()) {
            _currentAnimation.Kill(true);
        }
        // Completing the show started the settling back; that goes too.
        Engine::Tweens::Kill(_selectorArea.Get());
        Engine::Tweens::Kill(scaledArea.Get());
        if (_selectorArea) {
            _selectorArea->SetLocalScale(Engine::Vector3(0.0f));
        }
        // Only at level 0 is this marking shrunk, the same test ShowBuildingView makes before
        // growing it. From level 1 on, both leave its scale alone.
        if (_building && _building->Level() == 0 && scaledArea) {
            scaledArea->SetLocalScale(Engine::Vector3(0.0f));
        }
        // With the volume off, the character can walk in without opening the popup.
        if (_collider) {
            _collider->SetEnabled(false);
        }
        _isInteractable = false;
    }

    // Undoes a hide. A new view already counts as shown, so this does nothing until
    // HideBuildingViewImmediately has run.
    void ShowBuildingView() {
        if (_isInteractable) {
            return;
        }
        Engine::Sequence sequence = Engine::Tweens::NewSequence();
        if (Engine::Transform* selector = _selectorArea.Get()) {
            // The target comes from the scale stored in OnCreate, since hiding has set the live
            // one to zero.
            const Engine::Vector3 full = _selectorAreaScale;
            // Overshoots by a tenth, then settles: a stored scale of 2 grows to 2.2 in the first
            // 0.5 s and is back at 2 after 0.6 s.
            sequence.Insert(0.0f, Engine::Tweens::Scale(selector, full * 1.1f, 0.5f));
            // Settles in the same sequence: no callback holds the marking,
            // and a tween never touches a target that is gone.
            sequence.Insert(0.5f, Engine::Tweens::Scale(selector, full, 0.1f));
        }
        if (_building && _building->Level() == 0 && scaledArea) {
            sequence.Insert(0.0f,
                            Engine::Tweens::Scale(scaledArea.Get(), _scaledAreaScale * 1.1f, 0.5f));
        }
        // Kept so that a hide arriving in mid-animation can end it.
        _currentAnimation = sequence;
        if (_collider) {
            _collider->SetEnabled(true);
        }
        _isInteractable = true;
    }

    // Opens this building's popup. One that is still open closes first, so
    // that no popup is left behind listening to the building.
    void ShowPopup() {
        if (!_popupsSpawner || !GetRelatedPopup()) {
            Engine::Log::Warning("The building view has no popup or no spawner to open it", this);
            return;
        }
        if (PopupKind* old = _currentPopup.Get(); old && !old->IsClosing()) {
            old->CloseAndDestroySync();
        }
        _creatingPopup.Raise();
        PopupKind* popup = _popupsSpawner->template CreatePopup<PopupKind>(*GetRelatedPopup());
        _currentPopup = popup;
        popup->AssignBuilding(_building);
        Own(popup->Show());
    }

    void HidePopup() {
        if (PopupKind* popup = _currentPopup.Get()) {
            popup->CloseAndDestroySync();
        }
    }

protected:
    // May return null; ShowPopup then logs a warning and opens nothing.
    virtual Engine::Template* GetRelatedPopup() const = 0;
    // Called from OnCreate once Buildings() is set, so overrides can read from it. Returning null
    // makes OnCreate throw.
    virtual std::shared_ptr<TBuilding> FindRelatedBuilding() const = 0;
    // Hook for subclasses, run as the last step of OnCreate, when the building and its first look
    // are in place.
    virtual void Initialize() {}

    const std::shared_ptr<BuildingsComponent>& Buildings() const { return _buildings; }
    Tessel::Backbone::Users::UserCarrier* GetUserCarrier() const { return _userCarrier; }
    Tessel::UI::PopupsSpawner* Spawner() const { return _popupsSpawner.Get(); }

    // Sets the view up in dependency order: profile, buildings component, building, listeners,
    // stored scales, first look. Without a profile or a building it throws, because later steps
    // use _building unchecked.
    void OnCreate() override {
        if (!_userCarrier || !_userCarrier->Current) {
            throw Engine::NullReference("The building view has no profile");
        }
        const auto& user = *_userCarrier->Current;
        _buildings = user.GetComponent<BuildingsComponent>();
        _building = FindRelatedBuilding();
        if (!_building) {
            throw Engine::NullReference("The building view found no building in the profile");
        }
        Keep(_building->LevelChanged().Add(this, &BuildingView::SyncTemplates));
        Keep(_building->LevelChanged().Add(this, &BuildingView::ShowEffect));
        // May be null, in which case ShowEffect skips the haptics.
        _vibration =
            user.template GetComponent<Users::VibrationSettings::VibrationSettingsComponent>();
        // Both scales must be recorded before the first hide, which sets the live ones to zero.
        if (scaledArea) {
            _scaledAreaScale = scaledArea->LocalScale();
        }
        if (_selectorArea) {
            _selectorAreaScale = _selectorArea->LocalScale();
        }
        // Called directly and not through the level event, so the first look appears without
        // particles or haptics.
        SyncTemplates();
        Initialize();
    }

    // The character's steps in and out go through the stand of the cards
    // the spawner shows, which keeps one card open at a time.
    void OnTriggerEntered(Engine::Volume* other) override {
        if (!IsTheCharacter(other)) {
            return;
        }
        if (BuildingCardStand* stand = Stand()) {
            stand->Entered(_card);
        } else if (_isInteractable) {
            ShowPopup();  // tells that it has no spawner
        }
    }
    void OnTriggerLeft(Engine::Volume* other) override {
        if (!IsTheCharacter(other)) {
            return;
        }
        if (BuildingCardStand* stand = Stand()) {
            stand->Left(_card);
        } else {
            HidePopup();
        }
    }
    void OnDestroyed() override {
        if (BuildingCardStand* stand = _stand.Get()) {
            stand->Forget(_card);
        }
    }

    // The stand of the spawner's cards, made at the first step in; null
    // without a spawner.
    BuildingCardStand* Stand() {
        if (!_stand && _popupsSpawner) {
            _stand = &BuildingCardStand::Of(*_popupsSpawner);
        }
        return _stand.Get();
    }
    // The stand if a step in has made it.
    BuildingCardStand* MadeStand() const { return _stand.Get(); }

private:
    // The card of the view's volume, as the stand opens and closes it.
    class Card final : public BuildingCardStand::Place {
    public:
        explicit Card(BuildingView& view) : _view(view) {}
        bool Opens() const override { return _view._isInteractable; }
        void OpenCard() override { _view.ShowPopup(); }
        void CloseCard() override { _view.HidePopup(); }

    private:
        BuildingView& _view;
    };

    // The character is recognised by its movement controller; other volumes, and null, are
    // ignored.
    static bool IsTheCharacter(Engine::Volume* other) {
        return other && other->GetComponent<Harvesting::CharacterMovementController>();
    }

    // Brings the marking and the look in line with the building's level. Runs once from OnCreate
    // and again on each level change.
    void SyncTemplates() {
        // The second marking calls for a build: it goes once there is one.
        if (scaledArea && scaledArea->Owner()->IsActive() == _building->IsBuilt()) {
            // Reached only when the marking is in the wrong state: active while built turns it
            // off, inactive while not built turns it on.
            scaledArea->Owner()->SetActive(!_building->IsBuilt());
        }
        Engine::Template* look = _building->CurrentLevelTemplate();
        if (!look) {
            return;  // the previous level's look stays
        }
        // The old look goes at once, so that two levels never stand in the same place.
        if (Engine::SceneObject* old = _buildingViewInstance.Get()) {
            Engine::Object::DestroyNow(old);
        }
        // Without a container the look hangs directly under the view itself.
        Engine::Transform* parent = _buildingContainer ? _buildingContainer.Get() : GetTransform();
        Engine::SceneObject* made = Engine::Clone(look->Prototype(), parent);
        _buildingViewInstance = made;
        Engine::Transform* t = made->GetTransform();
        // Read before the scale is zeroed, because it is the tween's target; read afterwards, the
        // look would stay at zero size.
        const Engine::Vector3 full = t->LocalScale();
        t->SetLocalScale(Engine::Vector3(0.0f));
        Engine::Tweens::Scale(t, full, 0.15f);
    }

    void ShowEffect() {
        if (_particleSystem) {
            _particleSystem->Play();
        }
        if (_vibration && _vibration->IsOn.Value()) {
            Engine::Haptics::MediumImpact();
        }
    }

    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<Engine::Transform> _buildingContainer;
    Engine::Ref<Engine::ParticleBurst> _particleSystem;
    Engine::Ref<Tessel::UI::PopupsSpawner> _popupsSpawner;
    Engine::Ref<Engine::BoxVolume> _collider;
    Engine::Ref<Engine::Transform> scaledArea;
    Engine::Ref<Engine::Transform> _selectorArea;
    Engine::Vector3 _scaledAreaScale{1.0f};
    Engine::Vector3 _selectorAreaScale{1.0f};
    Engine::Sequence _currentAnimation;
    Engine::Ref<PopupKind> _currentPopup;
    Engine::Ref<Engine::SceneObject> _buildingViewInstance;
    std::shared_ptr<BuildingsComponent> _buildings;
    std::shared_ptr<TBuilding> _building;
    // The profile's vibration switch, held so that later changes count.
    std::shared_ptr<Users::VibrationSettings::VibrationSettingsComponent> _vibration;
    bool _isInteractable = true;
    Card _card{*this};
    Engine::Ref<BuildingCardStand> _stand;
    Engine::Event<> _creatingPopup;
};

// A building whose card opens where it stands: the home and the shop, which
// differ only in the building they show.
template <class TBuilding, const std::shared_ptr<TBuilding>& (BuildingsComponent::*Find)() const>
class CardBuildingView : public BuildingView<TBuilding> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingView<TBuilding>::Reflect(self, v);
        v.Field("_shopBuildingInteractionPopup", self._shopBuildingInteractionPopup);
    }

protected:
    Engine::Template* GetRelatedPopup() const override { return _shopBuildingInteractionPopup; }
    std::shared_ptr<TBuilding> FindRelatedBuilding() const override {
        return ((*this->Buildings()).*Find)();
    }

private:
    Engine::Template* _shopBuildingInteractionPopup = nullptr;
};

class HomeBuildingView final : public CardBuildingView<HomeBuilding, &BuildingsComponent::Home> {};
class ShopBuildingView final : public CardBuildingView<ShopBuilding, &BuildingsComponent::Shop> {};

// The juice processor, and the exchange popup of the pad beside it.
class JuiceProcessorBuildingView final : public BuildingView<JuiceProcessorBuilding> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingView::Reflect(self, v);
        v.Field("_juiceProcessorBuildingPopup", self._juiceProcessorBuildingPopup);
        v.Field("juiceExchangeZone", self.juiceExchangeZone);
        v.Field("_exchangePopup", self._exchangePopup);
        v.Field("_floatingGold", self._floatingGold);
        v.Field("_floatingGoldPosition", self._floatingGoldPosition);
        v.Field("_audioSource", self._audioSource);
    }

    Harvesting::JuiceExchangePopup* CurrentExchangePopup() const {
        return _currentExchangePopup.Get();
    }

    // Run when the zone reports an entry. Without a spawner or a template it logs a warning and
    // changes nothing.
    void OpenExchangePopup();
    // Does nothing when no exchange popup is open (or it has gone).
    void CloseExchangePopup();
    // Receives the open exchange popup's OnAddGold; value is the amount passed on to the floating
    // text.
    void AddFloatingGold(uint32_t value);

protected:
    void OnDestroyed() override;
    Engine::Template* GetRelatedPopup() const override { return _juiceProcessorBuildingPopup; }
    std::shared_ptr<JuiceProcessorBuilding> FindRelatedBuilding() const override {
        return Buildings()->JuiceProcessor();
    }
    void Initialize() override;
    void OnStart() override;

private:
    // The exchange's card takes its turn with the buildings' cards.
    class ExchangeCard final : public BuildingCardStand::Place {
    public:
        explicit ExchangeCard(JuiceProcessorBuildingView& view) : _view(view) {}
        bool Opens() const override { return true; }
        void OpenCard() override { _view.OpenExchangePopup(); }
        void CloseCard() override { _view.CloseExchangePopup(); }

    private:
        JuiceProcessorBuildingView& _view;
    };
    void EnteredPad();
    void LeftPad();

    ExchangeCard _exchangeCard{*this};
    Engine::Template* _juiceProcessorBuildingPopup = nullptr;
    // Optional: without it Initialize logs a warning and the exchange popup is not opened by
    // walking in.
    Engine::Ref<Harvesting::JuiceExchangeZoneView> juiceExchangeZone;
    Engine::Template* _exchangePopup = nullptr;
    Engine::Ref<Harvesting::FloatingGold> _floatingGold;
    Engine::Ref<Engine::Transform> _floatingGoldPosition;
    Engine::Ref<Engine::SoundSource> _audioSource;
    Engine::Ref<Harvesting::JuiceExchangePopup> _currentExchangePopup;
    Engine::Connection _goldConnection;  // to the open exchange popup
    // Null until OnStart finds it in the profile; as long as it is null, gold makes no sound.
    std::shared_ptr<Tessel::Backbone::Users::Components::AudioSettingsComponent> _audio;
};

}  // namespace Zembrin::Bramblewick::Buildings
