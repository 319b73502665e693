#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Reactive.h"

namespace Zembrin::Tessel::UI {

// A switch of two states: its state is a reactive flag, and one of two
// objects shows which it is in.
class SimpleToggle : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_initialState", self._initialState);
        v.Field("_onView", self._onView);
        v.Field("_offView", self._offView);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("SwitchState", &SimpleToggle::SwitchState);
    }

    // Anyone may set its value; the views follow.
    Backbone::Reactive<bool>& State() { return _state; }
    const Backbone::Reactive<bool>& State() const { return _state; }

    void SyncState(bool state);
    // The press of the switch, bound to its button.
    void SwitchState() { _state = !_state.Value(); }

protected:
    void OnCreate() override;

private:
    bool _initialState = false;
    Engine::Ref<Engine::SceneObject> _onView;
    Engine::Ref<Engine::SceneObject> _offView;
    Backbone::Reactive<bool> _state{false};
};

class IFoldout {
public:
    virtual ~IFoldout() = default;
    virtual bool IsFolded() const = 0;
    virtual void SetFoldedState(bool state) = 0;
};

// The part of a foldout that its state shows or hides: its container is
// visible while folded.
class FoldoutContent : public Engine::Component, public IFoldout {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_container", self._container);
    }

    bool IsFolded() const override { return _isFolded; }
    void SetFoldedState(bool state) override;

private:
    Engine::Ref<Engine::SceneObject> _container;
    bool _isFolded = false;
};

// The arrow of a foldout: one of two sprites in its image.
class FoldoutToggle : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_foldedSprite", self._foldedSprite);
        v.Field("_unfoldedSprite", self._unfoldedSprite);
        v.Field("_image", self._image);
    }

    bool IsFolded() const { return _isFolded; }
    const std::string& CurrentSprite() const { return _isFolded ? _foldedSprite : _unfoldedSprite; }
    void SetFoldedState(bool state);

private:
    std::string _foldedSprite;
    std::string _unfoldedSprite;
    Engine::Ref<Engine::Image> _image;
    bool _isFolded = false;
};

// A content part and a toggle part that fold together. A state it already
// holds changes nothing, so a foldout made unfolded keeps the look its file
// gives it until the first switch.
class Foldout : public Engine::Component, public IFoldout {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_content", self._content);
        v.Field("_toggle", self._toggle);
        v.Field("_initialIsFoldedState", self._initialIsFoldedState);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("SwitchFoldedState", &Foldout::SwitchFoldedState);
    }

    FoldoutContent* Content() const { return _content.Get(); }
    bool IsFolded() const override { return _isFolded; }
    void SetFoldedState(bool state) override;
    void SwitchFoldedState() { SetFoldedState(!_isFolded); }

protected:
    void OnCreate() override { SetFoldedState(_initialIsFoldedState); }

private:
    Engine::Ref<FoldoutContent> _content;
    Engine::Ref<FoldoutToggle> _toggle;
    bool _initialIsFoldedState = false;
    bool _isFolded = false;
};

// Keeps its object's rectangle on the screen's safe area, away from
// notches and rounded corners, following the screen when it turns.
class SafeArea : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self&, V&) {}

    Engine::UiRect* SafeAreaRect() const { return _safeAreaRect.Get(); }
    const Engine::Rect& LastSafeArea() const { return _lastSafeArea; }

    // Applies the safe area when it (or the screen) changed since last time.
    void Refresh();
    void ApplySafeArea();

protected:
    void OnActivate() override;
    void OnFrame() override { Refresh(); }

private:
    Engine::Ref<Engine::UiRect> _safeAreaRect;
    Engine::Rect _lastSafeArea;
    Engine::Vector2 _lastScreen{0.0f};
};

// Progress bars have no common shape yet: the game's are their own.
class IProgressBar {
public:
    virtual ~IProgressBar() = default;
};
class IProgressBarView {
public:
    virtual ~IProgressBarView() = default;
};
class ProgressBar : public Engine::Component, public IProgressBar {
public:
    template <class Self, class V>
    static void Reflect(Self&, V&) {}
};
class ProgressBarView : public IProgressBarView {};

}  // namespace Zembrin::Tessel::UI
