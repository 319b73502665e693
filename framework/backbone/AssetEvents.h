#pragma once

// A shared asset that scene listeners register with; raising it runs each
// listener's reaction, the last registered first.
#include <cstdint>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"

namespace Zembrin::Tessel::Backbone {

class AssetEventListener;

class AssetEvent final : public Engine::Asset {
public:
    // Twice is logged as an exception entry and registers twice.
    void RegisterListener(AssetEventListener* listener);
    // An absent one is logged the same way; otherwise its first entry goes.
    void UnregisterListener(AssetEventListener* listener);
    // From the last entry to the first, over the entries as they were when
    // the raise began; an entry removed meanwhile is skipped, and so is a
    // listener destroyed while it still had an entry (it had two).
    void Raise();

    size_t ListenerCount() const;

    template <class Self, class V>
    static void Reflect(Self&, V&) {}

private:
    struct Entry {
        Engine::Ref<AssetEventListener> listener;
        uint64_t serial;  // tells this registration from a later one of the same listener
    };
    bool Holds(uint64_t serial) const;
    void DropDestroyed();

    std::vector<Entry> _listeners;
    uint64_t _nextSerial = 0;
};

// Registers with its event when created and unregisters when destroyed. Its
// reaction is a handler list that other components subscribe to.
class AssetEventListener final : public Engine::Component {
public:
    Engine::EventView<> Handler() { return _handler; }
    // Runs the reaction, as a raise of the event does.
    void OnEventRaised() { _handler.Raise(); }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_event", self._event);
    }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    AssetEvent* _event = nullptr;
    // The event it registered with, weakly: an event made in code may be
    // freed before its listeners.
    Engine::Ref<AssetEvent> _registeredWith;
    Engine::Event<> _handler;
};

}  // namespace Zembrin::Tessel::Backbone
