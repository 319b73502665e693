// Flows a component owns end with it: destroyed while a flow waits, the flow
// wakes cancelled where it waits and the code after that wait never runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineFixture.h"

namespace {

using Calls = std::vector<std::string>;
Calls g_calls;

class Worker : public Engine::Component {
public:
    using Wait = std::function<Engine::Task<>()>;
    // Starts a flow that waits once, then would carry on.
    void Begin(Wait wait) { Own(Work(std::move(wait))); }

private:
    Engine::Task<> Work(Wait wait) {
        try {
            co_await wait();
            g_calls.push_back("after the wait");
        } catch (const Engine::FlowCancelled&) {
            g_calls.push_back("cancelled");
            throw;
        }
    }
};

struct WaitCase {
    const char* name;
    // Makes the wait; may use `holder` to keep what the wait needs.
    std::function<Engine::Task<>(std::shared_ptr<void>& holder)> make;
    // Makes the wait's end come, if it ever would, after the owner went.
    std::function<void(std::shared_ptr<void>& holder)> finish;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

Engine::Task<> Await(Engine::Tween tween) {
    co_await tween;
}

const WaitCase kWaits[] = {
    {"Delay", [](auto&) -> Engine::Task<> { co_await Engine::Delay(500); }, nullptr},
    {"NextFrame",
     [](auto&) -> Engine::Task<> {
         co_await Engine::NextFrame();  // the first frame passes before the owner goes
         co_await Engine::NextFrame();
     },
     nullptr},
    {"Condition", [](auto&) -> Engine::Task<> { co_await Engine::WaitFor([] { return false; }); },
     nullptr},
    {"CompletionSource",
     [](std::shared_ptr<void>& holder) -> Engine::Task<> {
         auto source = std::make_shared<Engine::CompletionSource<>>();
         holder = source;
         co_await *source;
     },
     [](std::shared_ptr<void>& holder) {
         static_cast<Engine::CompletionSource<>*>(holder.get())->Complete();
     }},
    {"Tween",
     [](auto&) {
         auto* target = Engine::SceneObject::Create("target")->GetTransform();
         return Await(Engine::Tweens::Move(target, {5, 0, 0}, 1.0f));
     },
     nullptr},
    {"AnotherFlow",
     [](auto&) -> Engine::Task<> {
         auto inner = []() -> Engine::Task<> { co_await Engine::Delay(500); };
         co_await inner();
     },
     nullptr},
};

class OwnedFlowTest : public Testing::EngineFixture,
                      public ::testing::WithParamInterface<WaitCase> {
protected:
    OwnedFlowTest() { g_calls.clear(); }
};

TEST_P(OwnedFlowTest, AFlowWaitingWhenItsOwnerGoesIsCancelledThere) {
    std::shared_ptr<void> holder;
    auto* worker = Engine::SceneObject::Create("worker")->AddComponent<Worker>();
    worker->Begin([&] { return GetParam().make(holder); });
    Frame();
    EXPECT_TRUE(g_calls.empty()) << "still waiting";
    Engine::Object::DestroyNow(worker->Owner());
    EXPECT_EQ(g_calls, (Calls{"cancelled"}));
    if (GetParam().finish) {
        GetParam().finish(holder);
    }
    Frames(60);  // well past every wait's end
    EXPECT_EQ(g_calls, (Calls{"cancelled"}));
}

INSTANTIATE_TEST_SUITE_P(Waits, OwnedFlowTest, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

class OwnedFlowTweenTest : public Testing::EngineFixture {
protected:
    OwnedFlowTweenTest() { g_calls.clear(); }
};

// The tween's target goes, not the flow's owner: a flow bound to an owner
// wakes cancelled, a free one as after a kill.
TEST_F(OwnedFlowTweenTest, ATweenWhoseTargetGoesWakesAnOwnedFlowCancelled) {
    auto* target = Engine::SceneObject::Create("target")->GetTransform();
    Engine::Tween tween = Engine::Tweens::Move(target, {5, 0, 0}, 1.0f);
    auto* worker = Engine::SceneObject::Create("worker")->AddComponent<Worker>();
    worker->Begin([tween] { return Await(tween); });
    bool freeFlowWoke = false;
    auto free = [](Engine::Tween t, bool& woke) -> Engine::Task<> {
        co_await t;
        woke = true;
    }(tween, freeFlowWoke);
    Frame();
    Engine::Object::Destroy(target->Owner());
    Frames(2);
    EXPECT_EQ(g_calls, (Calls{"cancelled"}));
    EXPECT_TRUE(freeFlowWoke);
}

// A flow handed to a caller stays its component's: the caller's wait ends
// with it, takes its failure, and is cancelled when the component goes.
class Fader : public Engine::Component {
public:
    Engine::Task<> Fade(bool fails) { return Owned(Work(fails)); }

private:
    Engine::Task<> Work(bool fails) {
        co_await Engine::Delay(100);
        if (fails) {
            throw Engine::InvalidOperation("Bad boy");
        }
        g_calls.push_back("faded");
    }
};

TEST_F(OwnedFlowTweenTest, AHandedFlowEndsFailsOrIsCancelledWithItsOwner) {
    auto* fader = Engine::SceneObject::Create("fader")->AddComponent<Fader>();
    auto caller = [](Fader* f, bool fails) -> Engine::Task<> {
        try {
            co_await f->Fade(fails);
            g_calls.push_back("caller goes on");
        } catch (const Engine::FlowCancelled&) {
            g_calls.push_back("caller cancelled");
        } catch (const std::exception& e) {
            g_calls.push_back(std::string("caller caught ") + e.what());
        }
    };
    auto ended = caller(fader, false);
    auto failed = caller(fader, true);
    Frames(10);
    EXPECT_EQ(g_calls, (Calls{"faded", "caller goes on", "caller caught Bad boy"}));
    g_calls.clear();
    auto cut = caller(fader, false);
    Engine::Object::DestroyNow(fader->Owner());
    Frames(10);
    EXPECT_EQ(g_calls, (Calls{"caller cancelled"}));
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
