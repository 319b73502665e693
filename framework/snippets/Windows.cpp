/*
 * Opens, switches and resets the pages of nested window groups. A request passes from a window or
 * opener to the window's group: OpenPageSteps drops overlapping requests and brings up the window
 * around the group, then ChooseSteps hides the other pages, makes the new one current and shows
 * it. Windows and groups refer to each other, so visibility is worked out upwards through the
 * nesting and a reset spreads downwards.
 */
#include "framework/snippets/Windows.h"

#include <algorithm>
#include <utility>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"

namespace Zembrin::Tessel::UI {

using Engine::Ref;
using Engine::Task;

namespace {
Task<> Nothing() {
    co_return;
}

std::string PathOf(const Engine::Component* component) {
    return component ? component->Owner()->Path() : std::string("?");
}
}  // namespace

// --- Window --------------------------------------------------------------------

bool Window::IsShown() const {
    // The group asks its related window in turn, so the question climbs until a window has no
    // group or a group no related window; one hidden window on the way hides everything inside it.
    const WindowsGroupController* group = _controller.Get();
    return Panel::IsShown() && (!group || group->IsShown());
}

Task<> Window::Open(bool isImmediately) {
    if (!_controller) {
        Engine::Log::Warning("Controller is not set - unable to open", this);
        return Nothing();
    }
    return _controller->OpenPage(this, isImmediately);
}

void Window::OpenNormallySync() {
    Own(Open(false));
}

void Window::TryMarkAsChild() {
    if (WindowsGroupController* group = _controller.Get();
        group && group->FindIndexOfPage(this) < 0) {
        group->MarkPageAsChild(this);
    }
}

void Window::CheckSettings(Engine::SettingsReport& report) const {
    if (const WindowsGroupController* group = _controller.Get();
        group && group->FindIndexOfPage(this) < 0) {
        report.Problem("_controller",
                       "the window is not among the pages of its group \"" + PathOf(group) + "\"");
    }
}

// --- WindowsGroupController ------------------------------------------------------

bool WindowsGroupController::IsShown() const {
    const Window* window = relatedWindow.Get();
    return !window || window->IsShown();
}

int WindowsGroupController::FindIndexOfPage(const Window* window) const {
    for (size_t i = 0; i < _pages.size(); ++i) {
        if (_pages[i].Get() == window) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Task<> WindowsGroupController::OpenPage(Window* window, bool isImmediately) {
    return Owned(OpenPageSteps(window, isImmediately));
}

// Skips the overlap check, the outer window and PageOpened, which belong to OpenPageSteps; only
// CurrentPageChanged is raised.
Task<> WindowsGroupController::ChooseCurrentPage(Window* window, bool isImmediately) {
    return Owned(ChooseSteps(window, isImmediately));
}

Task<> WindowsGroupController::OpenPageSteps(Ref<Window> window, bool isImmediately) {
    if (!window) {
        throw Engine::NullReference("There is no window to open");
    }
    // A request made during a change is dropped here; SchedulePanelForOpen is the call that keeps
    // it. Being current is not enough to stop: a current page whose outer window is hidden counts
    // as not shown and goes on.
    if (_isAnimating || (_current == window && window->IsShown())) {
        co_return;
    }
    _isAnimating = true;
    try {
        if (Window* outer = relatedWindow.Get(); outer && !outer->IsShown()) {
            Own(outer->Open(isImmediately));  // through its own group, beside this change
        }
        co_await ChooseSteps(window, isImmediately);
        _pageOpened.Raise();
    } catch (...) {
        _isAnimating = false;  // a failed change must not lock the group
        throw;
    }
    // Must be cleared before the waiting page is opened, or the nested call would return at its
    // first check. The exchange empties the slot first, so a page scheduled during the nested
    // change is a new request, taken up at that call's own end.
    _isAnimating = false;
    if (Ref<Window> next = std::exchange(_scheduledForOpenWindow, Ref<Window>{})) {
        co_await OpenPageSteps(next, true);
    }
}

Task<> WindowsGroupController::ChooseSteps(Ref<Window> window, bool isImmediately) {
    if (!window) {
        throw Engine::NullReference("There is no window to open");
    }
    if (_mustOpenExclusively) {
        // A copy, because hiding runs other code and MarkPageAsChild may grow _pages meanwhile,
        // which would invalidate the loop's iterators.
        const std::vector<Ref<Window>> pages = _pages;
        std::vector<Task<>> hides;
        for (const Ref<Window>& page : pages) {
            if (!page || page == window) {
                continue;
            }
            if (isImmediately) {
                page->HideImmediately();
            } else {
                hides.push_back(page->Hide());
            }
        }
        // The new page is shown only after every one of these hides has ended.
        for (Task<>& hide : hides) {
            co_await hide;
        }
        _current = nullptr;
    }
    _current = window;
    // Raised before the page is shown, so listeners already find it in Current(); PageOpened comes
    // after the show has ended.
    _currentPageChanged.Raise();
    if (isImmediately) {
        window->ShowImmediately();
    } else {
        co_await window->Show();
    }
}

Task<> WindowsGroupController::SchedulePanelForOpen(Window* window) {
    // The empty task returned here does not follow the postponed opening; that is awaited as part
    // of the change in progress.
    if (_isAnimating) {
        _scheduledForOpenWindow = window;
        return Nothing();
    }
    return OpenPage(window, false);
}

void WindowsGroupController::ResetToDefault() {
    Own(ResetSteps());
}

Task<> WindowsGroupController::ResetSteps() {
    if (!defaultWindow) {
        Engine::Log::Warning("Default window is not set - unable to reset", this);
        co_return;
    }
    // A default page that is already current is not shown again, but the child groups below are
    // still reset.
    if (_current != defaultWindow) {
        co_await ChooseSteps(defaultWindow, true);
    }
    const std::vector<Ref<Window>> pages = _pages;
    for (const Ref<Window>& page : pages) {
        if (!page) {
            continue;
        }
        // Covers the child groups of every page, not just the default's. None is awaited, and one
        // without a default window leaves the groups below it as they are.
        for (const Ref<WindowsGroupController>& group : page->ChildControllers()) {
            if (group) {
                group->ResetToDefault();
            }
        }
    }
}

void WindowsGroupController::MarkPageAsChild(Window* window) {
    if (FindIndexOfPage(window) >= 0) {
        throw Engine::Exception("Panel is already a child");
    }
    if (!window || window->Controller() != this) {
        throw Engine::Exception("Panels parent is not correct");
    }
    _pages.emplace_back(window);
}

void WindowsGroupController::TryMarkAsChild() {
    Window* window = relatedWindow.Get();
    if (!window) {
        return;
    }
    const auto& children = window->ChildControllers();
    if (std::find(children.begin(), children.end(), this) == children.end()) {
        window->MarkControllerAsChild(this);
    }
}

void WindowsGroupController::CheckSettings(Engine::SettingsReport& report) const {
    for (size_t i = 0; i < _pages.size(); ++i) {
        const Window* page = _pages[i].Get();
        if (!page) {
            continue;  // the loader has said what is wrong with it
        }
        const std::string field = "_pages[" + std::to_string(i) + "]";
        // FindIndexOfPage gives the first match, so only the repeats are reported: for a page at 0
        // and 2, entry 2 finds 0 and is named.
        if (FindIndexOfPage(page) != static_cast<int>(i)) {
            report.Problem(field, "the page \"" + PathOf(page) + "\" is listed twice");
        } else if (page->Controller() != this) {
            report.Problem(
                field, "the page \"" + PathOf(page) + "\" names another group as its controller");
        }
    }
    if (const Window* window = relatedWindow.Get()) {
        const auto& children = window->ChildControllers();
        if (std::find(children.begin(), children.end(), this) == children.end()) {
            report.Problem("relatedWindow", "the window \"" + PathOf(window) +
                                                "\" does not list this group among its child "
                                                "groups");
        }
    }
}

// --- WindowOpener --------------------------------------------------------------------

void WindowOpener::OpenTargetPage() {
    if (!_target) {
        Engine::Log::Warning("Target is not set - unable to open", this);
        return;
    }
    Own(_target->Open(false));
}

}  // namespace Zembrin::Tessel::UI
