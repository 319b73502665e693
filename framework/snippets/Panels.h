#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/objects/Bindings.h"
#include "engine/objects/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace Zembrin::Tessel::UI {

// One end state of a panel: its UI group's alpha and flags, and whether
// the panel's object is active.
class UiGroupState {
public:
    UiGroupState() = default;
    UiGroupState(float alpha, bool blocksInput, bool interactable, bool objectIsActive)
        : _alpha(alpha),
          _blocksInput(blocksInput),
          _interactable(interactable),
          _objectIsActive(objectIsActive) {}

    float Alpha() const { return _alpha; }
    bool BlocksInput() const { return _blocksInput; }
    bool Interactable() const { return _interactable; }
    bool ObjectIsActive() const { return _objectIsActive; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_alpha", self._alpha);
        v.Field("_blocksInput", self._blocksInput);
        v.Field("_interactable", self._interactable);
        v.Field("_objectIsActive", self._objectIsActive);
    }

    // Takes the group's present alpha and flags; the active flag stays.
    void Copy(const Engine::UiGroup& group);
    // Appends the way to this state to the sequence: the object comes on
    // and the flags switch now, and the object goes off only after the fade.
    Engine::Sequence Paste(Engine::Sequence sequence, float duration, Engine::UiGroup* group) const;
    void PasteImmediately(Engine::UiGroup* group) const;

private:
    float _alpha = 0.0f;
    bool _blocksInput = false;
    bool _interactable = false;
    bool _objectIsActive = false;
};

class IPanel {
public:
    virtual ~IPanel() = default;
    virtual bool IsShown() const = 0;
    virtual Engine::UiGroup* RelatedUiGroup() const = 0;
    virtual Engine::Task<> Show(float duration) = 0;
    virtual Engine::Task<> Show() = 0;
    virtual Engine::Task<> Hide(float duration) = 0;
    virtual Engine::Task<> Hide() = 0;
};

// A piece of interface that shows and hides by fading its object's canvas
// group between two end states. Every transition is the panel's own work:
// it stops when the panel goes, and the tasks handed out end with it.
class Panel : public Engine::Component, public IPanel {
public:
    using Callback = std::function<void()>;

    Engine::EventView<> Showing() { return _showing; }
    Engine::EventView<> Shown() { return _shown; }
    Engine::EventView<> Hiding() { return _hiding; }
    Engine::EventView<> Hidden() { return _hidden; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_showTime", self._showTime);
        v.Field("_openedGroupState", self._openedGroupState);
        v.Field("_hideTime", self._hideTime);
        v.Field("_closedGroupState", self._closedGroupState);
        v.Field("_enteringEditorEvent", self._enteringEditorEvent);
        v.Field("_enteredEditorEvent", self._enteredEditorEvent);
        v.Field("_exitingEditorEvent", self._exitingEditorEvent);
        v.Field("_exitedEditorEvent", self._exitedEditorEvent);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("ShowAsync", &Panel::ShowAsync);
        m.Method("HideAsync", &Panel::HideAsync);
        m.Method("ShowImmediately", &Panel::ShowImmediately);
        m.Method("HideImmediately", &Panel::HideImmediately);
    }

    float ShowTime() const { return _showTime; }
    float HideTime() const { return _hideTime; }
    // Inactive when no transition plays.
    const Engine::Sequence& CurrentAnimation() const { return _currentAnimation; }

    bool IsShown() const override { return _isShown; }
    Engine::UiGroup* RelatedUiGroup() const final;
    Engine::Task<> Show(float duration) final { return Show(duration, nullptr); }
    Engine::Task<> Show() final { return Show(_showTime, nullptr); }
    Engine::Task<> Hide(float duration) final { return Hide(duration, nullptr); }
    Engine::Task<> Hide() final { return Hide(_hideTime, nullptr); }
    virtual Engine::Task<> Hide(float duration, Callback callback);
    virtual Engine::Task<> Show(float duration, Callback callback);
    Engine::Task<> Hide(Callback callback) { return Hide(_hideTime, std::move(callback)); }

    // Started for bindings, with nothing to wait on.
    void ShowAsync();
    void HideAsync();
    // Done before they return: events raised, state applied.
    void ShowImmediately();
    void HideImmediately();
    Engine::Task<> SetVisibility(bool visibility, bool immediately, Callback callback = nullptr);

    // Brings the running transition to its end at once.
    void ResetAnimation();

protected:
    void SetIsShown(bool shown) { _isShown = shown; }
    // Replaces the running transition with one to `state`.
    virtual Engine::Task<> SetState(UiGroupState state, float duration);
    // The steps of a show or a hide, for flows of the panel's own.
    Engine::Task<> ShowSteps(float duration, Callback callback);
    Engine::Task<> HideSteps(float duration, Callback callback);

private:
    float _showTime = 1.0f;
    UiGroupState _openedGroupState{1.0f, true, true, true};
    float _hideTime = 1.0f;
    UiGroupState _closedGroupState{0.0f, false, false, false};
    // Raised beside the code events for the calls files bind to them.
    Engine::Event<> _entering;
    Engine::Event<> _entered;
    Engine::Event<> _exiting;
    Engine::Event<> _exited;
    Engine::EventView<> Entering() { return _entering; }
    Engine::EventView<> Entered() { return _entered; }
    Engine::EventView<> Exiting() { return _exiting; }
    Engine::EventView<> Exited() { return _exited; }
    Engine::EventBindings<Panel> _enteringEditorEvent{&Panel::Entering};
    Engine::EventBindings<Panel> _enteredEditorEvent{&Panel::Entered};
    Engine::EventBindings<Panel> _exitingEditorEvent{&Panel::Exiting};
    Engine::EventBindings<Panel> _exitedEditorEvent{&Panel::Exited};
    bool _isShown = false;
    Engine::Sequence _currentAnimation;
    uint32_t _transitions = 0;  // counts the transitions begun
    Engine::Event<> _showing;
    Engine::Event<> _shown;
    Engine::Event<> _hiding;
    Engine::Event<> _hidden;
};

}  // namespace Zembrin::Tessel::UI
