/*
 * Defines assets, rewards and components for tests, with Reflect as a member template that hands
 * each named field to a visitor. Since Reflect is not const, it needs a mutable object, and the
 * visitor may write through the references it gets. The counters enabledCount and updates stay out
 * of Reflect and change only through the engine's callbacks.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"

namespace Testing {

// Small asset and component kinds for the engine's own tests.
class Coin : public Engine::Asset {
public:
    int32_t value = 0;
    float weight = 0.0f;
    Engine::Color tint;
    int enabledCount = 0;

    template <class V>
    void Reflect(V& v) {
        v.Field("value", value);
        v.Field("weight", weight);
        v.Field("tint", tint);
    }
    void OnActivate() override { ++enabledCount; }
};

// The virtual destructor makes the type polymorphic, so a dynamic_cast from Reward can find a
// CoinReward.
struct Reward {
    virtual ~Reward() = default;
    template <class V>
    void Reflect(V&) {}
};
struct CoinReward : Reward {
    Coin* coin = nullptr;
    uint32_t amount = 0;
    template <class V>
    void Reflect(V& v) {
        v.Field("coin", coin);
        v.Field("amount", amount);
    }
};

class Purse : public Engine::Asset {
public:
    Coin* main = nullptr;
    std::vector<Coin*> coins;
    // Each entry may be any kind derived from Reward, and copies of the list share the same reward
    // objects.
    std::vector<std::shared_ptr<Reward>> rewards;
    template <class V>
    void Reflect(V& v) {
        v.Field("main", main);
        v.Field("coins", coins);
        v.Field("rewards", rewards);
    }
};

// Points at things inside and outside its tree.
class Pointer : public Engine::Component {
public:
    // The three references differ in target type: a component of the engine, one of this same
    // class, and a whole scene object.
    Engine::Ref<Engine::Transform> target;
    Engine::Ref<Pointer> partner;
    Engine::Ref<Engine::SceneObject> anything;
    Coin* coin = nullptr;
    Engine::Template* spawn = nullptr;
    std::vector<float> numbers;
    Engine::Vector3 offset{0.0f};
    int updates = 0;

    template <class V>
    void Reflect(V& v) {
        v.Field("target", target);
        v.Field("partner", partner);
        v.Field("anything", anything);
        v.Field("coin", coin);
        v.Field("spawn", spawn);
        v.Field("numbers", numbers);
        v.Field("offset", offset);
    }

protected:
    // Adds one per call, so the difference between two readings is the number of frames this
    // component received.
    void OnFrame() override { ++updates; }
};

void RegisterTestTypes();

}  // namespace Testing
