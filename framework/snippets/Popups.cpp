/*
 * Runs a popup from its making to its removal, and switches other canvases off while one is open.
 * The spawner adopts a new popup hidden and listens for its Closing, on which it drops the popup
 * from its list. GivesWayToPopups reads that list every late frame instead of listening for
 * events.
 */
#include "framework/snippets/Popups.h"

#include <algorithm>
#include <utility>

#include "engine/objects/SceneObject.h"

namespace Zembrin::Tessel::UI {

using Engine::Task;

// --- Popup -------------------------------------------------------------------

Task<> Popup::CloseAndDestroy(Callback onDestroyed) {
    // A set _closed means a close has begun, so a later call waits on that one and its callback
    // still runs.
    if (_closed) {
        return Owned(JoinClose(std::move(onDestroyed)));
    }
    // Set before the hide starts, so a close asked for during the fade joins it.
    _closed = std::make_shared<Engine::CompletionSource<>>();
    return Owned(CloseSteps(std::move(onDestroyed)));
}

void Popup::CloseAndDestroySync() {
    Own(CloseAndDestroy());
}

Task<> Popup::CloseSteps(Callback onDestroyed) {
    co_await HideSteps(HideTime(), std::move(onDestroyed));
    ResetAnimation();
    Engine::Object::Destroy(Owner(), 0.1f);
    // Handlers run while HasClosed is still false; joined closes go on only after _closed
    // completes below.
    _closing.Raise();
    _closed->TryComplete();
}

Task<> Popup::JoinClose(Callback onDestroyed) {
    const auto closed = _closed;  // the wait holds what it waits on
    co_await *closed;
    if (onDestroyed) {
        onDestroyed();
    }
}

// --- PopupsSpawner -------------------------------------------------------------

Engine::Transform* PopupsSpawner::Container() const {
    Engine::Transform* container = _popupsContainer.Get();
    return container ? container : GetTransform();
}

bool PopupsSpawner::IsSceneClear() const {
    return Container()->Owner()->Children().empty();
}

void PopupsSpawner::Adopt(Popup& popup) {
    popup.HideImmediately();
    popup.SetParentSpawner(this);
    _popups.emplace_back(&popup);
    // Bound to the popup, the handler is never called once it is gone; the
    // connection, kept here, ends with the spawner.
    _closingConnections.push_back(popup.Closing().Add(
        Engine::Delegate<>::KeptFor(&popup, [this, made = &popup] { HandlePopupClosing(made); })));
}

void PopupsSpawner::HandlePopupClosing(Popup* popup) {
    // Popups gone without closing (their scene went) leave with it.
    for (size_t i = _popups.size(); i-- > 0;) {
        // Going from the end keeps the indexes still to visit valid: with [A, gone, B] and B
        // closing, entries 2 and 1 leave both lists and A stays paired with its connection.
        if (_popups[i] == popup || !_popups[i]) {
            _popups.erase(_popups.begin() + static_cast<std::ptrdiff_t>(i));
            _closingConnections.erase(_closingConnections.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// --- PopupOpener ---------------------------------------------------------------

void PopupOpener::OpenPopup() {
    Own(Open());
}

Task<> PopupOpener::Open() {
    if (!_popup || !_spawner) {
        throw Engine::NullReference("The popup opener needs its popup and its spawner");
    }
    co_await _spawner->CreateAndOpenPopup(*_popup);
}

// --- GivesWayToPopups -----------------------------------------------------------

bool GivesWayToPopups::PopupIsOpen() const {
    const PopupsSpawner* spawner = _popupsSpawner.Get();
    if (!spawner) {
        return false;
    }
    for (const auto& popup : spawner->Popups()) {
        // A closing popup no longer counts, so the parts return as its fade begins, before it
        // leaves the list.
        if (popup && !popup->IsClosing()) {
            return true;
        }
    }
    return false;
}

void GivesWayToPopups::Apply() {
    const bool open = PopupIsOpen();
    // Writes the canvases only on a change, so one switched elsewhere while a popup stays open is
    // not overwritten each frame.
    if (open != _givingWay) {
        _givingWay = open;
        SetPartsShown(!open);
    }
}

void GivesWayToPopups::SetPartsShown(bool shown) {
    for (const auto& part : _parts) {
        if (Engine::Canvas* canvas = part.Get()) {
            canvas->SetEnabled(shown);
        }
    }
}

void GivesWayToPopups::OnDestroyed() {
    // Parts this component is not holding off at that moment are left as they are.
    if (_givingWay) {
        SetPartsShown(true);
    }
}

void GivesWayToPopups::CheckSettings(Engine::SettingsReport& report) const {
    if (!_popupsSpawner) {
        report.Problem("_popupsSpawner", "it needs the spawner whose popups it gives way to");
    }
    for (size_t i = 0; i < _parts.size(); ++i) {
        const Engine::Canvas* canvas = _parts[i].Get();
        if (canvas && canvas->IsRootCanvas()) {
            // Switched off, a root canvas would take the whole HUD with it.
            report.Problem("_parts[" + std::to_string(i) + "]",
                           "a part needs a canvas of its own inside the interface's canvas");
        }
    }
}

}  // namespace Zembrin::Tessel::UI
