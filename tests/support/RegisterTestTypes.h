/*
 * Defines assets, rewards and components whose fields range over plain numbers, asset pointers,
 * scene references and lists of polymorphic objects. Each static Reflect names its fields to a
 * visitor and takes the object as Self, so one body can serve const and mutable objects. Members
 * left out of Reflect, such as enabledCount, updates and heard, are records of what the engine
 * called, for tests to read.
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
#include "engine/reflection/SettingsCheck.h"

namespace Testing {

// Small asset and component kinds for the engine's own tests.
class Coin : public Engine::Asset {
public:
    int32_t value = 0;
    float weight = 0.0f;
    Engine::Color tint;
    int enabledCount = 0;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("value", self.value);
        v.Field("weight", self.weight);
        v.Field("tint", self.tint);
    }
    // Counts instead of setting a flag, so a second activation shows as 2.
    void OnActivate() override { ++enabledCount; }
};

// The base of a polymorphic family: it has no fields of its own, so CoinReward need not call its
// Reflect.
struct Reward {
    virtual ~Reward() = default;
    template <class Self, class V>
    static void Reflect(Self&, V&) {}
};
struct CoinReward : Reward {
    // A plain pointer that nothing here deletes.
    Coin* coin = nullptr;
    uint32_t amount = 0;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("coin", self.coin);
        v.Field("amount", self.amount);
    }
};

class Purse : public Engine::Asset {
public:
    Coin* main = nullptr;
    std::vector<Coin*> coins;
    // Held through the base type, so one list can mix kinds of reward.
    std::vector<std::shared_ptr<Reward>> rewards;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("main", self.main);
        v.Field("coins", self.coins);
        v.Field("rewards", self.rewards);
    }
};

// Points at things inside and outside its tree.
class Pointer : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> target;
    Engine::Ref<Pointer> partner;
    Engine::Ref<Engine::SceneObject> anything;
    Coin* coin = nullptr;
    Engine::Template* spawn = nullptr;
    std::vector<std::shared_ptr<Reward>> rewards;
    std::vector<float> numbers;
    Engine::Vector3 offset{0.0f};
    int updates = 0;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("target", self.target);
        v.Field("partner", self.partner);
        v.Field("anything", self.anything);
        v.Field("coin", self.coin);
        v.Field("spawn", self.spawn);
        v.Field("rewards", self.rewards);
        v.Field("numbers", self.numbers);
        v.Field("offset", self.offset);
    }
    // What the checker asks of it beyond each field alone.
    void CheckSettings(Engine::SettingsReport& report) const {
        // Only a reference to itself is reported; two pointers that name each other pass.
        if (partner.Get() == this) {
            report.Problem("partner", "a pointer cannot be its own partner");
        }
    }

protected:
    // Not reflected, so the count starts at 0 whatever a file holds.
    void OnFrame() override { ++updates; }
};

// Writes down every call that files bind to it, one text a call.
class Receiver : public Engine::Component {
public:
    // Entries stand in call order, so a test can check sequence as well as content.
    std::vector<std::string> heard;

    void Ping() { heard.push_back("Ping"); }
    void SetFlag(bool on) { heard.push_back(on ? "SetFlag true" : "SetFlag false"); }
    void SetCount(int32_t count) { heard.push_back("SetCount " + std::to_string(count)); }
    // std::to_string writes six decimals for a float, so 0.5 is heard as "SetLevel 0.500000".
    void SetLevel(float level) { heard.push_back("SetLevel " + std::to_string(level)); }
    void SetLabel(const std::string& label) { heard.push_back("SetLabel " + label); }
    // Left out of Methods on purpose to be public yet not bindable by name.
    void NotListed() { heard.push_back("NotListed"); }

    template <class Self, class V>
    static void Reflect(Self&, V&) {}
    template <class M>
    static void Methods(M& m) {
        // The text is the name a binding looks up; renaming a method leaves it unchanged, and
        // changing it breaks the files that use it.
        m.Method("Ping", &Receiver::Ping);
        m.Method("SetFlag", &Receiver::SetFlag);
        m.Method("SetCount", &Receiver::SetCount);
        m.Method("SetLevel", &Receiver::SetLevel);
        m.Method("SetLabel", &Receiver::SetLabel);
    }
};

void RegisterTestTypes();

}  // namespace Testing
