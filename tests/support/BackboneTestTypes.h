#pragma once

#include <memory>
#include <string>

#include "framework/backbone/Users.h"

namespace Testing {

using namespace Zembrin::Tessel::Backbone;

// A content item that saves one counter, for inventories.
class TestItem final : public Content<Creator> {
public:
    int uses = 0;
    SerializableQueue<std::string> GetPayload() const override {
        auto payload = Saveable::GetPayload();
        // Goes in behind the base class's entries: with uses at 3, the last entry is "3".
        payload.Enqueue(std::to_string(uses));
        return payload;
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable*) override {
        // Takes one entry off the front. std::stoi throws on text that is no number or does not
        // fit an int, and uses then keeps its old value.
        uses = std::stoi(payload.Dequeue());
    }
};

class TestItemCreator final : public Creator {
public:
    template <class V>
    void Reflect(V&) {}

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override {
        return std::make_shared<TestItem>();
    }
};

// Registers the game's types plus the test kinds above.
void RegisterBackboneTestTypes();

}  // namespace Testing
