/*
 * Registers all the types that profile tests load, and holds the switch component's bodies that
 * need its full definition. Of the test kinds only the creators are registered; items and
 * components come from CreateConcreteInstance.
 */
#include "tests/support/RegisterBackboneTestTypes.h"

#include "engine/RegisterEngineTypes.h"
#include "engine/assets/Registration.h"
#include "framework/backbone/RegisterBackboneTypes.h"
#include "framework/backbone/components/RegisterComponentTypes.h"
#include "framework/backbone/economics/RegisterEconomicsTypes.h"
#include "framework/backbone/stats/RegisterStatsTypes.h"
#include "framework/scenes/RegisterSceneTypes.h"

namespace Testing {

std::shared_ptr<IContent> TestSwitchComponentCreator::CreateConcreteInstance() {
    return std::make_shared<TestSwitchComponent>();
}

// Subscribing in the constructor means the handler is in place before any model can be set on the
// object.
TestSwitchComponent::TestSwitchComponent() {
    ModelSet() += Engine::Delegate<>(this, &TestSwitchComponent::OnModelSet);
}

// Copy takes the plain bool out of the reactive value, and Paste assigns it back through the
// reactive one.
void TestSwitchState::Copy(const TestSwitchComponent& c) {
    IsOn = c.IsOn.Value();
}

TestSwitchComponent& TestSwitchState::Paste(TestSwitchComponent& c, ContentTable*) const {
    c.IsOn = IsOn;
    return c;
}

void RegisterBackboneTestTypes() {
    Engine::RegisterEngineTypes();
    Zembrin::Tessel::Backbone::RegisterBackboneTypes();
    Zembrin::Tessel::Backbone::RegisterEconomicsTypes();
    Zembrin::Tessel::Backbone::RegisterStatsTypes();
    Zembrin::Tessel::Backbone::RegisterComponentTypes();
    Zembrin::Tessel::AssetTools::Scenes::RegisterSceneTypes();
    Engine::Register<TestItemCreator, Engine::Asset>("TestItemCreator");
    Engine::Register<TestSwitchComponentCreator, Engine::Asset>("TestSwitchComponentCreator");
}

}  // namespace Testing
