#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/RegisterEngineTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Registration.h"
#include "engine/assets/Template.h"
#include "engine/objects/Clone.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "framework/snippets/RegisterSnippetTypes.h"
#include "tests/support/EngineFixture.h"

namespace Testing {

using Events = std::vector<std::string>;

// Notes what files bind it to, into the log the test reads.
class EventLog : public Engine::Component {
public:
    static Events* into;
    void Note(const std::string& what) { into->push_back(what); }

    template <class Self, class V>
    static void Reflect(Self&, V&) {}
    template <class M>
    static void Methods(M& m) {
        m.Method("Note", &EventLog::Note);
    }
};
inline Events* EventLog::into = nullptr;

// The snippets' test files under tests/data/snippets, and a log of events
// in the order they came.
class SnippetFixture : public EngineFixture {
protected:
    SnippetFixture() {
        Engine::RegisterEngineTypes();
        Zembrin::Tessel::UI::RegisterSnippetTypes();
        Engine::Register<EventLog, Engine::Component>("EventLog");
        EventLog::into = &events;
        database = std::make_unique<Engine::AssetDatabase>(BRAMBLEWICK_TEST_DATA "/snippets");
    }
    ~SnippetFixture() override {
        runtime.reset();
        database.reset();
        EventLog::into = nullptr;
    }

    // A copy of the template at the root of the scene.
    Engine::SceneObject* Make(const char* path, Engine::Transform* parent = nullptr) {
        return Engine::Clone(database->Load<Engine::Template>(path)->Prototype(), parent);
    }
    // A handler that notes `what`, kept by the fixture.
    Engine::Delegate<> Note(std::string what) {
        return Engine::Delegate<>::Kept([this, what] { events.push_back(what); });
    }

    Events events;
    std::unique_ptr<Engine::AssetDatabase> database;
};

}  // namespace Testing
