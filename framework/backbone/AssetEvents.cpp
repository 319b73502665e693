/*
 * Keeps an event's listener entries and runs them when the event is raised. A listener component
 * adds its entry in OnCreate and takes it out in OnDestroyed, while Raise walks a copy of the list
 * and checks each entry against the live one. Entries whose listener is gone are purged on
 * register, unregister and raise. Misuse is logged, not thrown.
 */
#include "framework/backbone/AssetEvents.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"

namespace Zembrin::Tessel::Backbone {

namespace {
// Logs against the owner when there is one, else against the listener itself; a null listener
// gives a null context.
void LogMisuse(const char* message, AssetEventListener* listener) {
    const Engine::ILogContext* context = listener;
    if (listener && listener->Owner()) {
        context = listener->Owner();
    }
    Engine::Log::Exception(Engine::InvalidOperation(message), context);
}
}  // namespace

void AssetEvent::DropDestroyed() {
    std::erase_if(_listeners, [](const Entry& e) { return !e.listener; });
}

size_t AssetEvent::ListenerCount() const {
    return static_cast<size_t>(std::count_if(_listeners.begin(), _listeners.end(),
                                             [](const Entry& e) { return bool(e.listener); }));
}

void AssetEvent::RegisterListener(AssetEventListener* listener) {
    DropDestroyed();
    const bool registered = std::any_of(_listeners.begin(), _listeners.end(),
                                        [&](const Entry& e) { return e.listener == listener; });
    if (registered) {
        LogMisuse("Listener is already registered!", listener);
    }
    _listeners.push_back({listener, _nextSerial++});
}

void AssetEvent::UnregisterListener(AssetEventListener* listener) {
    DropDestroyed();
    auto it = std::find_if(_listeners.begin(), _listeners.end(),
                           [&](const Entry& e) { return e.listener == listener; });
    if (it == _listeners.end()) {
        LogMisuse("Listener is not registered!", listener);
        return;
    }
    _listeners.erase(it);
}

// A listener entered as serial 3, then removed and added again during a raise, gets a new serial,
// so snapshot entry 3 no longer counts.
bool AssetEvent::Holds(uint64_t serial) const {
    return std::any_of(_listeners.begin(), _listeners.end(),
                       [&](const Entry& e) { return e.serial == serial; });
}

void AssetEvent::Raise() {
    DropDestroyed();
    // A reaction may unregister any number of listeners, its own included.
    const std::vector<Entry> snapshot = _listeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (AssetEventListener* listener = it->listener.Get(); listener && Holds(it->serial)) {
            listener->OnEventRaised();
        }
    }
}

void AssetEventListener::OnCreate() {
    if (_event) {
        _event->RegisterListener(this);
        // Remembered separately, so OnDestroyed unregisters from this event even if _event has
        // changed since.
        _registeredWith = _event;
    }
}

void AssetEventListener::OnDestroyed() {
    if (AssetEvent* event = _registeredWith.Get()) {
        event->UnregisterListener(this);
    }
    _registeredWith = nullptr;
}

}  // namespace Zembrin::Tessel::Backbone
