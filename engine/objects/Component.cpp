/*
 * Ties coroutines and subscriptions to a component's lifetime: flows gather in _flows, connections
 * in _connections, and EndOwnedWork ends both. Enabling and destruction go through the current
 * World if there is one; without it, DestroySelf does the teardown itself.
 */
#include "engine/objects/Component.h"

#include <memory>

#include "engine/objects/Transform.h"
#include "engine/objects/World.h"

namespace Engine {

namespace {
// Passes the end of the owned flow on to the caller's wait.
Task<> Relay(Task<> flow, std::shared_ptr<CompletionSource<>> done) {
    try {
        co_await flow;
    } catch (const FlowCancelled&) {
        done->TryCancel();
        // Rethrown after the waiter is cancelled, so the relay ends as cancelled too.
        throw;
    } catch (...) {
        // The failure reaches the waiter through `done`; the relay itself ends normally.
        done->TryFail(std::current_exception());
        co_return;
    }
    done->TryComplete();
}

Task<> AwaitEnd(std::shared_ptr<CompletionSource<>> done) {
    co_await *done;
}
}  // namespace

Transform* Component::GetTransform() const {
    return _owner ? _owner->GetTransform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    if (World* world = World::Current(); world && _owner) {
        world->SyncComponent(this);
    }
}

// An override that calls this base version takes itself out of the physics turn.
void Component::OnPhysicsStep() {
    World::LeaveTurn(this, World::Turn::PhysicsStep);
}

void Component::OnFrame() {
    World::LeaveTurn(this, World::Turn::Frame);
}

void Component::OnLateFrame() {
    World::LeaveTurn(this, World::Turn::LateFrame);
}

Component::~Component() {
    EndOwnedWork();
}

void Component::Own(Task<> flow) {
    if (!flow.IsValid() || flow.IsCompleted()) {
        return;  // ran to its end at once (a failure it ended with is logged as it goes)
    }
    flow.BindToOwner();
    // EndOwnedWork may have run already, so a late flow is cancelled, not stored.
    if (IsDestroyed()) {
        flow.Cancel();
        return;
    }
    // Finished flows go as new ones come, so the list stays short.
    std::erase_if(_flows, [](const Task<>& f) { return f.IsCompleted(); });
    _flows.push_back(std::move(flow));
}

Task<> Component::Owned(Task<> flow) {
    if (!flow.IsValid() || flow.IsCompleted()) {
        return flow;
    }
    auto done = std::make_shared<CompletionSource<>>();
    // The component owns the relay, while the caller waits only on `done`.
    Own(Relay(std::move(flow), done));
    return AwaitEnd(std::move(done));
}

void Component::EndOwnedWork() {
    _connections.clear();
    // Moved out first, so a cancelled flow that reaches Own cannot change the list being walked.
    auto flows = std::move(_flows);
    _flows.clear();
    for (auto& flow : flows) {
        flow.Cancel();
    }
}

std::string Component::LogContextName() const {
    return _owner ? _owner->Path() : Name();
}

void Component::DestroySelf() {
    if (World* world = World::Current()) {
        world->DestroyComponent(this);
        return;
    }
    // Marked before the flows end, so Own cancels whatever they try to add.
    MarkDestroyed();
    EndOwnedWork();
    if (_owner) {
        _owner->ComponentsChanged();
        auto& list = _owner->_components;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == this) {
                list.erase(it);  // deletes this: nothing may follow
                return;
            }
        }
    }
}

}  // namespace Engine
