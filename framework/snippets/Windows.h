#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/objects/Component.h"
#include "engine/reflection/SettingsCheck.h"
#include "framework/snippets/Panels.h"

namespace Zembrin::Tessel::UI {

class WindowsGroupController;

// A page of a window group, living in the scene; the group shows one page
// at a time.
class Window : public Panel {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Panel::Reflect(self, v);
        v.Field("_controller", self._controller);
        v.Field("_childControllers", self._childControllers);
    }
    template <class M>
    static void Methods(M& m) {
        Panel::Methods(m);
        m.Method("OpenNormallySync", &Window::OpenNormallySync);
    }

    WindowsGroupController* Controller() const { return _controller.Get(); }
    const std::vector<Engine::Ref<WindowsGroupController>>& ChildControllers() const {
        return _childControllers;
    }
    // Its own shown flag, and its group shown too.
    bool IsShown() const override;

    // Without a group: a warning, and nothing opens.
    Engine::Task<> Open(bool isImmediately);
    Engine::Task<> Open() { return Open(true); }
    void OpenNormallySync();

    void MarkControllerAsChild(WindowsGroupController* group) {
        _childControllers.emplace_back(group);
    }
    void TryMarkAsChild();

    // The asset checker's: a window that names a group is one of its pages.
    void CheckSettings(Engine::SettingsReport& report) const;

private:
    Engine::Ref<WindowsGroupController> _controller;
    std::vector<Engine::Ref<WindowsGroupController>> _childControllers;
};

// Pages of which one is current: opening one hides the others (when it
// opens exclusively); one change runs at a time, and one page may wait to
// open after it.
class WindowsGroupController : public Engine::Component {
public:
    Engine::EventView<> CurrentPageChanged() { return _currentPageChanged; }
    Engine::EventView<> PageOpened() { return _pageOpened; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_mustOpenExclusively", self._mustOpenExclusively);
        v.Field("relatedWindow", self.relatedWindow);
        v.Field("_pages", self._pages);
        v.Field("defaultWindow", self.defaultWindow);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("ResetToDefault", &WindowsGroupController::ResetToDefault);
        m.Method("ResetCurrentPage", &WindowsGroupController::ResetCurrentPage);
    }

    // The window that contains this group, if any.
    Engine::Ref<Window> relatedWindow;
    // The page ResetToDefault returns to.
    Engine::Ref<Window> defaultWindow;

    bool IsAnimating() const { return _isAnimating; }
    bool IsShown() const;
    const std::vector<Engine::Ref<Window>>& Pages() const { return _pages; }
    Window* Current() const { return _current.Get(); }

    Engine::Task<> OpenPage(Window* window, bool isImmediately);
    Engine::Task<> ChooseCurrentPage(Window* window, bool isImmediately);
    // During a change: kept to open (at once) when it ends, the last one
    // asked for only. Otherwise opens it now.
    Engine::Task<> SchedulePanelForOpen(Window* window);
    // Without a default window: a warning, and nothing changes.
    void ResetToDefault();
    void ResetCurrentPage() { _current = nullptr; }
    int FindIndexOfPage(const Window* window) const;
    void MarkPageAsChild(Window* window);
    void TryMarkAsChild();

    // The asset checker's: every page names this group, and the related
    // window lists it among its child groups.
    void CheckSettings(Engine::SettingsReport& report) const;

private:
    Engine::Task<> OpenPageSteps(Engine::Ref<Window> window, bool isImmediately);
    Engine::Task<> ChooseSteps(Engine::Ref<Window> window, bool isImmediately);
    Engine::Task<> ResetSteps();
    bool HasPage(const Window* window) const { return FindIndexOfPage(window) >= 0; }

    bool _isAnimating = false;
    bool _mustOpenExclusively = true;
    std::vector<Engine::Ref<Window>> _pages;
    Engine::Ref<Window> _current;
    Engine::Ref<Window> _scheduledForOpenWindow;
    Engine::Event<> _currentPageChanged;
    Engine::Event<> _pageOpened;
};

// Opens its target page; bound to a button's click list.
class WindowOpener : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_target", self._target);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("OpenTargetPage", &WindowOpener::OpenTargetPage);
    }

    void OpenTargetPage();

private:
    Engine::Ref<Window> _target;
};

}  // namespace Zembrin::Tessel::UI
