/*
 * Defines two kinds of test content, each a creator asset paired with the object it makes: an item
 * with a counter and a component with a switch. The item saves its counter as plain text, while
 * the switch saves a TestSwitchState record. Creators hold the settings read from files; the
 * created objects hold the state that changes and is saved.
 */
#pragma once

#include <memory>
#include <string>

#include "framework/backbone/Users.h"
#include "framework/backbone/components/SettingsComponents.h"

namespace Testing {

using namespace Zembrin::Tessel::Backbone;

// A content item that saves one counter, for inventories.
class TestItem final : public Content<Creator> {
public:
    int uses = 0;
    SerializableQueue<std::string> GetPayload() const override {
        auto payload = Saveable::GetPayload();
        payload.Enqueue(std::to_string(uses));
        return payload;
    }
    // Takes one text off the front, so "3" restores uses = 3. std::stoi throws if the text does
    // not start with a number.
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable*) override {
        uses = std::stoi(payload.Dequeue());
    }
};

class TestItemCreator final : public Creator {
public:
    // Reflects no fields, not even those of the base.
    template <class Self, class V>
    static void Reflect(Self&, V&) {}

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override {
        return std::make_shared<TestItem>();
    }
};

class TestSwitchComponent;

// A profile component of one on/off setting: something for the other
// components to require and for the save file to hold.
class TestSwitchComponentCreator final : public Users::UserComponentCreator {
public:
    bool IsOn() const { return _isOn; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // The base's fields are visited first; without this call they would be skipped for this
        // type.
        Users::UserComponentCreator::Reflect(self, v);
        v.Field("_isOn", self._isOn);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    bool _isOn = true;
};

// A plain snapshot of the component, so that the record has a reflectable bool in place of the
// Reactive one.
struct TestSwitchState final : IState<TestSwitchComponent, ContentTable> {
    bool IsOn = false;

    void Copy(const TestSwitchComponent& component) override;
    TestSwitchComponent& Paste(TestSwitchComponent& component,
                               ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("IsOn", self.IsOn);
    }
};

class TestSwitchComponent final : public Users::UserComponent<TestSwitchComponentCreator> {
public:
    TestSwitchComponent();

    // Off until the model is set, when the creator's value, on by default, replaces it.
    Reactive<bool> IsOn{false};

    SerializableQueue<std::string> GetPayload() const override {
        return Users::Components::PayloadWith<TestSwitchState>(*this, Saveable::GetPayload());
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override {
        Users::Components::ApplyFrontRecord<TestSwitchState>(*this, payload, caretaker,
                                                             "the switch");
    }

private:
    // Overwrites IsOn each time ModelSet fires. A saved value must therefore be applied after the
    // model is set, or the creator's default would replace it.
    void OnModelSet() { IsOn = SpecificModel()->IsOn(); }
};

// Registers the engine's and the framework's types plus the test kinds above.
void RegisterBackboneTestTypes();

}  // namespace Testing
