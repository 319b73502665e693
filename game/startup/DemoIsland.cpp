#include "game/startup/DemoIsland.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tween.h"

namespace Zembrin::Bramblewick::Startup {

void DemoWanderer::Start() {
    PickNext();
}

void DemoWanderer::PickNext() {
    auto* agent = GetComponent<Engine::NavMeshAgent>();
    Engine::Transform* list = places.Get();
    if (!agent || !list || list->ChildCount() == 0) {
        return;
    }
    const auto index =
        static_cast<size_t>(Engine::Random::Range(0, static_cast<int32_t>(list->ChildCount())));
    agent->SetDestination(list->GetChild(index)->Position());
    _waited = 0.0f;
}

void DemoWanderer::Update() {
    auto* agent = GetComponent<Engine::NavMeshAgent>();
    if (!agent) {
        return;
    }
    // Close enough, or stuck behind the barrier: rest a moment, then go on.
    const bool arrived = agent->RemainingDistance() < 1.6f;
    const bool stuck = glm::length(agent->Velocity()) < 0.05f;
    if (arrived || stuck) {
        _waited += Engine::Time::DeltaTime();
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
        Engine::Transform* berry = list->GetChild(i);
        if (on) {
            Engine::Tweens::ShakePosition(berry, 0.5f, 0.04f, 12, 90.0f, false, false).SetLoops(-1);
        } else {
            Engine::Tweens::Kill(berry, true);
        }
    }
}

void DemoBushTremble::OnTriggerEnter(Engine::Collider* other) {
    if (other && other->GetComponent<Engine::NavMeshAgent>() && _visitors++ == 0) {
        Tremble(true);
    }
}

void DemoBushTremble::OnTriggerExit(Engine::Collider* other) {
    if ((!other || other->GetComponent<Engine::NavMeshAgent>()) && _visitors > 0 &&
        --_visitors == 0) {
        Tremble(false);
    }
}

void DemoBushTremble::OnDestroy() {
    if (Engine::TweenManager::Current() && berries) {
        for (size_t i = 0; i < berries->ChildCount(); ++i) {
            Engine::TweenManager::Current()->Kill(berries->GetChild(i), false);
        }
    }
}

void DemoBarrierSwitch::Update() {
    if (barrier && Engine::Input::WasKeyPressed("B")) {
        const bool open = barrier->ActiveSelf();
        barrier->SetActive(!open);
        Engine::Log::Message(open ? "The bridge is open" : "The bridge is closed");
    }
}

}  // namespace Zembrin::Bramblewick::Startup
