#include "framework/snippets/Panels.h"

#include <utility>

#include "engine/core/Exceptions.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/UiTweens.h"

namespace Zembrin::Tessel::UI {

using Engine::Sequence;
using Engine::Task;
using Engine::UiGroup;

// --- UiGroupState ------------------------------------------------------

void UiGroupState::Copy(const UiGroup& group) {
    _alpha = group.alpha;
    _blocksInput = group.blocksInput;
    _interactable = group.interactable;
}

Sequence UiGroupState::Paste(Sequence sequence, float duration, UiGroup* group) const {
    Engine::SceneObject* object = group->Owner();
    if (!object->IsActiveInTree() && _objectIsActive) {
        object->SetActive(true);
    }
    // Now, not as the fade's first step: a popup made by one touch stops the
    // next touch of the same frame from reaching what lies beneath it.
    group->blocksInput = _blocksInput;
    group->interactable = _interactable;
    sequence.Append(Engine::Tweens::Fade(group, _alpha, duration));
    sequence.AppendCall([target = Engine::Ref<UiGroup>(group), active = _objectIsActive] {
        if (UiGroup* g = target.Get(); g && g->Owner()->IsActiveInTree() && !active) {
            g->Owner()->SetActive(false);
        }
    });
    return sequence;
}

void UiGroupState::PasteImmediately(UiGroup* group) const {
    group->alpha = _alpha;
    group->blocksInput = _blocksInput;
    group->interactable = _interactable;
    group->Owner()->SetActive(_objectIsActive);
}

// --- Panel -------------------------------------------------------------------

UiGroup* Panel::RelatedUiGroup() const {
    return GetComponent<UiGroup>();
}

void Panel::ResetAnimation() {
    // Taken before the kill: the replaced transition's late end, which the
    // kill runs, may begin a newer one, and that one must stay current.
    Sequence running = std::exchange(_currentAnimation, Sequence{});
    running.Kill(true);
}

Task<> Panel::SetState(UiGroupState state, float duration) {
    const uint32_t transition = ++_transitions;
    ResetAnimation();
    if (transition != _transitions) {
        co_return;  // begun from the replaced transition's end: that one is newer and stands
    }
    UiGroup* group = RelatedUiGroup();
    if (!group) {
        throw Engine::NullReference("A panel needs a UiGroup on its object");
    }
    if (duration > 0.0f) {
        const Sequence own = Engine::Tweens::NewSequence();
        _currentAnimation = own;
        state.Paste(own, duration, group);
        co_await own;
        // A later transition may have replaced this one meanwhile: its
        // sequence is not this one's to clear.
        if (_currentAnimation == own) {
            _currentAnimation = Sequence{};
        }
    } else {
        state.PasteImmediately(group);
    }
}

Task<> Panel::ShowSteps(float duration, Callback callback) {
    _showing.Raise();
    _entering.Raise();
    co_await SetState(_openedGroupState, duration);
    _isShown = true;
    _entered.Raise();
    _shown.Raise();
    if (callback) {
        callback();
    }
}

Task<> Panel::HideSteps(float duration, Callback callback) {
    _hiding.Raise();
    _exiting.Raise();
    co_await SetState(_closedGroupState, duration);
    _isShown = false;
    _exited.Raise();
    _hidden.Raise();
    if (callback) {
        callback();
    }
}

Task<> Panel::Show(float duration, Callback callback) {
    return Owned(ShowSteps(duration, std::move(callback)));
}

Task<> Panel::Hide(float duration, Callback callback) {
    return Owned(HideSteps(duration, std::move(callback)));
}

void Panel::ShowAsync() {
    Own(ShowSteps(_showTime, nullptr));
}

void Panel::HideAsync() {
    Own(HideSteps(_hideTime, nullptr));
}

void Panel::ShowImmediately() {
    Own(ShowSteps(0.0f, nullptr));
}

void Panel::HideImmediately() {
    Own(HideSteps(0.0f, nullptr));
}

Task<> Panel::SetVisibility(bool visibility, bool immediately, Callback callback) {
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its own frame, but captures live in the lambda object, which is gone when this
    // function returns.
    auto steps = [](Panel& self, bool visibility, bool immediately, Callback callback) -> Task<> {
        if (visibility && immediately) {
            self.ShowImmediately();
        } else if (visibility) {
            co_await self.ShowSteps(self._showTime, nullptr);
        } else if (immediately) {
            self.HideImmediately();
        } else {
            co_await self.HideSteps(self._hideTime, nullptr);
        }
        if (callback) {
            callback();
        }
    };
    return Owned(steps(*this, visibility, immediately, std::move(callback)));
}

}  // namespace Zembrin::Tessel::UI
