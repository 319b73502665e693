#include "game/startup/DemoIsland.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tween.h"

namespace Zembrin::Bramblewick::Startup {

void DemoWanderer::OnStart() {
    PickNext();
}

void DemoWanderer::PickNext() {
    auto* agent = GetComponent<Engine::NavMeshAgent>();
    Engine::Transform* list = places.Get();
    if (!agent || !list || list->ChildCount() == 0) {
        return;
    }
    const auto index =
        static_cast<size_t>(Engine::Random::Between(0, static_cast<int32_t>(list->ChildCount())));
    agent->SetDestination(list->Child(index)->Position());
    _waited = 0.0f;
}

void DemoWanderer::OnFrame() {
    auto* agent = GetComponent<Engine::NavMeshAgent>();
    if (!agent) {
        return;
    }
    // Close enough, or stuck behind the barrier: rest a moment, then go on.
    const bool arrived = agent->DistanceLeft() < 1.6f;
    const bool stuck = glm::length(agent->Velocity()) < 0.05f;
    if (arrived || stuck) {
        _waited += Engine::Time::Delta();
        if (_waited >= pause) {
            PickNext();
        }
    }
}

void DemoBushTremble::Tremble(bool on) {
    Engine::Transform* list = berries.Get();
    if (!list) {
        return;
    }
    for (size_t i = 0; i < list->ChildCount(); ++i) {
        Engine::Transform* berry = list->Child(i);
        if (on) {
            Engine::Tweens::ShakePosition(berry, 0.5f, 0.04f, 12, 90.0f, false, false).Repeat(-1);
        } else {
            Engine::Tweens::Kill(berry, true);
        }
    }
}

void DemoBushTremble::OnTriggerEntered(Engine::Volume* other) {
    if (other && other->GetComponent<Engine::NavMeshAgent>() && _visitors++ == 0) {
        Tremble(true);
    }
}

void DemoBushTremble::OnTriggerLeft(Engine::Volume* other) {
    if ((!other || other->GetComponent<Engine::NavMeshAgent>()) && _visitors > 0 &&
        --_visitors == 0) {
        Tremble(false);
    }
}

void DemoBushTremble::OnDestroyed() {
    if (Engine::Tweener::Current() && berries) {
        for (size_t i = 0; i < berries->ChildCount(); ++i) {
            Engine::Tweener::Current()->Kill(berries->Child(i), false);
        }
    }
}

void DemoBarrierSwitch::OnFrame() {
    if (barrier && Engine::Input::WasKeyPressed("B")) {
        const bool open = barrier->IsActive();
        barrier->SetActive(!open);
        Engine::Log::Message(open ? "The bridge is open" : "The bridge is closed");
    }
}

}  // namespace Zembrin::Bramblewick::Startup
