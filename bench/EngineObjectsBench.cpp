/*
 * Measures what the engine's object layer costs: calling OnFrame on many components, taking a
 * world down, cloning a template, and writing and reading records as JSON. Dispatch and JSON are
 * set against plain baselines doing the same work by hand, while teardown is compared with itself
 * at two sizes. The scene benchmarks share the Ticker component, whose frame work is a single
 * addition, so that the engine's own overhead dominates. The JSON ones share the record from
 * MakeRecord.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/Brief.h"
#include "engine/assets/Registration.h"
#include "engine/core/Time.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/runtime/Runtime.h"
#include "engine/serialization/RecordSerializer.h"

namespace {

// The cheapest useful component. Its reflected fields are a number, a reference to another object
// and a string; `ticks` is left out of Reflect.
class Ticker : public Engine::Component {
public:
    int64_t ticks = 0;
    float speed = 1.0f;
    Engine::Ref<Engine::Transform> target;
    std::string label = "ticker";
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("speed", self.speed);
        v.Field("target", self.target);
        v.Field("label", self.label);
    }
    // Kept out of line so that the plain loop pays for a real call as well, and can't be folded
    // into one addition.
    __attribute__((noinline)) void OnFrame() override { ticks += 1; }
};

// 10,000 scene objects with one ticking component each.
struct TickerWorld {
    TickerWorld() {
        Engine::Clock::Reset();
        for (int i = 0; i < 10000; ++i) {
            tickers.push_back(Engine::SceneObject::Create("t")->AddComponent<Ticker>());
        }
        // Done here so that the start of 10,000 components doesn't fall into the first timed
        // frame.
        world.StartPending();
    }
    // Members are initialised in the order declared: `runtime` has to stay above `world`, which
    // refers into it, and both exist before the constructor's body makes objects.
    Engine::Runtime runtime;
    Engine::World& world = runtime.GetWorld();
    std::vector<Engine::Component*> tickers;
};

// The baseline: the same components' OnFrame called from a plain loop.
void BM_PlainVirtualLoop(benchmark::State& state) {
    TickerWorld scene;
    for (auto _ : state) {
        for (Engine::Component* c : scene.tickers) {
            // Ticker must not be made final: the compiler could then call OnFrame directly, and
            // the baseline would lose its virtual call.
            static_cast<Ticker*>(c)->OnFrame();  // still a virtual call
        }
    }
    // The object count of TickerWorld, so that the rate is per component; the two must change
    // together.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

void BM_WorldUpdateDispatch(benchmark::State& state) {
    TickerWorld scene;
    for (auto _ : state) {
        scene.world.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WorldUpdateDispatch)->Unit(benchmark::kMicrosecond);

// Both in one run, interleaved, so that a noisy machine moves them together.
void BM_UpdateDispatchAgainstPlainLoop(benchmark::State& state) {
    TickerWorld scene;
    using Clock = std::chrono::steady_clock;
    // Sums over all iterations, divided by their number only at the end.
    Clock::duration worldTime{}, plainTime{};
    bool worldFirst = true;
    auto timeWorld = [&] {
        auto t0 = Clock::now();
        scene.world.RunFrame();
        worldTime += Clock::now() - t0;
    };
    auto timePlain = [&] {
        auto t0 = Clock::now();
        for (Engine::Component* c : scene.tickers) {
            static_cast<Ticker*>(c)->OnFrame();  // still a virtual call
        }
        plainTime += Clock::now() - t0;
    };
    // Taking turns at going first: the second walk finds the objects cached.
    for (auto _ : state) {
        if (worldFirst) {
            timeWorld();
            timePlain();
        } else {
            timePlain();
            timeWorld();
        }
        worldFirst = !worldFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["world_us"] = std::chrono::duration<double, std::micro>(worldTime).count() / n;
    state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / n;
    // Above 1 the world is slower than the loop: 60 us against 20 us gives 3. The cast keeps this
    // from being an integer division.
    state.counters["ratio"] = static_cast<double>(worldTime.count()) / plainTime.count();
}
BENCHMARK(BM_UpdateDispatchAgainstPlainLoop)->Unit(benchmark::kMicrosecond);

// A scene of n objects under one parent, each with a ticking component and a
// mesh visual, made, run a frame and taken down with its world: how long
// the teardown takes, at two sizes ten times apart (a step per object
// that walks every other would make the larger a hundred times slower).
double TeardownMs(int objects) {
    Engine::Clock::Reset();
    auto runtime = std::make_unique<Engine::Runtime>();
    auto* parent = Engine::SceneObject::Create("Bushes");
    for (int i = 0; i < objects; ++i) {
        auto* bush = Engine::SceneObject::Create("Bush", parent->GetTransform());
        bush->AddComponent<Ticker>();
        bush->AddComponent<Engine::MeshVisual>();
    }
    // One frame first, so that the world taken down is one that has run.
    runtime->Frame(1.0f / 60.0f);
    const auto t0 = std::chrono::steady_clock::now();
    // The only step inside the measured time. Every raw pointer into the scene, `parent` included,
    // is dead after it.
    runtime.reset();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_TeardownAtTwoSizes(benchmark::State& state) {
    // 2,000 and 20,000 objects in a measurement, 200 and 2,000 in a brief run.
    const int small = Bench::Count(2000, 200);
    double one = 0.0, ten = 0.0;
    for (auto _ : state) {
        one = TeardownMs(small);
        ten = TeardownMs(10 * small);
    }
    state.counters["objects"] = small;
    state.counters["ms"] = one;
    state.counters["ms_10x"] = ten;
    // About 10 when the teardown's cost grows in step with the objects, towards 100 when it grows
    // with their square.
    state.counters["ratio"] = ten / one;
}
// One iteration, as its overall time also covers building both scenes; the counters hold the
// teardown alone.
BENCHMARK(BM_TeardownAtTwoSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
    Engine::Register<Ticker, Engine::Component>("BenchTicker");
    Engine::Clock::Reset();
    Engine::Runtime runtime;
    auto prototype = Engine::SceneObject::CreateDetached("Root");
    std::vector<Engine::SceneObject*> objects{prototype.get()};
    for (int i = 1; i < 50; ++i) {
        // Three children to a parent: objects 1 to 3 go under the root, 4 to 6 under object 1, and
        // 49 under object 16.
        auto* parent = objects[static_cast<size_t>(i - 1) / 3];
        auto child = Engine::SceneObject::CreateDetached("Child " + std::to_string(i));
        // The plain pointer is noted before the child is moved into its parent, as `child` is not
        // to be used afterwards.
        objects.push_back(child.get());
        Engine::ObjectCloner::Adopt(*parent, std::move(child));
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        auto* t = objects[i]->AddComponent<Ticker>();
        // Points references across the whole tree: object 1 at 7, object 8 at 6 (56 % 50). As 7
        // and 50 share no factor, each object is the target of exactly one other or of itself (0
        // and 25). All targets lie inside the template.
        t->target = objects[(i * 7) % objects.size()]->GetTransform();
    }
    Engine::SceneObject* holder = Engine::SceneObject::Create("holder");
    for (auto _ : state) {
        Engine::SceneObject* copy = Engine::Clone(*prototype, holder->GetTransform());
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Destroyed at once and off the clock, so that copies don't pile up under the holder from
        // one iteration to the next.
        Engine::Object::DestroyNow(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);

// The members' order matters beyond Reflect: MakeRecord and BM_NlohmannBuildDumpParse fill entries
// by position.
struct Entry {
    std::optional<std::string> _guid;
    uint32_t amount = 0;
    float volume = 0.0f;
    bool obtained = false;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_guid", self._guid);
        v.Field("amount", self.amount);
        v.Field("volume", self.volume);
        v.Field("obtained", self.obtained);
    }
};
struct Record {
    std::string name;
    std::vector<Entry> entries;
    std::vector<std::string> texts;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("name", self.name);
        v.Field("entries", self.entries);
        v.Field("texts", self.texts);
    }
};

// The same content on each call, so all JSON benchmarks work on equal data. Entry 3, for example,
// has a guid ending in 100000000003, amount 111, volume 0.75 and obtained false. The volumes are
// quarters, which a float holds exactly.
Record MakeRecord() {
    Record r;
    r.name = "a record of about four kilobytes";
    for (int i = 0; i < 40; ++i) {
        r.entries.push_back({"4f1c2b3a-0000-4000-8000-" + std::to_string(100000000000 + i),
                             static_cast<uint32_t>(i * 37), i * 0.25f, i % 2 == 0});
    }
    for (int i = 0; i < 10; ++i) {
        // JSON inside a string, so its quotes have to be escaped on writing and unescaped on
        // reading.
        r.texts.push_back("{\"IsOn\":true,\"nested\":\"text " + std::to_string(i) + "\"}");
    }
    return r;
}

void BM_RecordWriteAndRead(benchmark::State& state) {
    const Record record = MakeRecord();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string json = Engine::ToJson(record);
        Record back = Engine::FromJson<Record>(json);
        bytes = json.size();
        benchmark::DoNotOptimize(back);
    }
    // The size of the last document; the record doesn't change between iterations, so it stands
    // for all of them.
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordWriteAndRead)->Unit(benchmark::kMicrosecond);

// Uses ordered_json, which keeps keys as inserted, and adds them in the order Reflect lists them.
// Each entry must have its `_guid`, because the optional is read without a check; MakeRecord sets
// them all.
nlohmann::ordered_json BuildByHand(const Record& record) {
    nlohmann::ordered_json doc;
    doc["name"] = record.name;
    // A reference into `doc`, which may move its values when a key is added, so it is not used
    // once "texts" goes in.
    auto& entries = doc["entries"] = nlohmann::ordered_json::array();
    for (const auto& e : record.entries) {
        nlohmann::ordered_json item;
        item["_guid"] = *e._guid;
        item["amount"] = e.amount;
        item["volume"] = e.volume;
        item["obtained"] = e.obtained;
        entries.push_back(std::move(item));
    }
    doc["texts"] = record.texts;
    return doc;
}

// The baseline: the same document built and dumped by hand.
void BM_NlohmannBuildAndDump(benchmark::State& state) {
    // Covers writing only; the counterpart of BM_RecordWriteAndRead, which also reads back, is the
    // benchmark after this one.
    const Record record = MakeRecord();
    for (auto _ : state) {
        std::string json = BuildByHand(record).dump();
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_NlohmannBuildAndDump)->Unit(benchmark::kMicrosecond);

// And with the reading half too: parsed back and taken apart by hand.
void BM_NlohmannBuildDumpParse(benchmark::State& state) {
    const Record record = MakeRecord();
    for (auto _ : state) {
        std::string json = BuildByHand(record).dump();
        auto parsed = nlohmann::ordered_json::parse(json);
        // Filled field by field into a fresh record, so that this ends with the same result as
        // FromJson and the two times can be compared.
        Record back;
        back.name = parsed["name"].get<std::string>();
        for (const auto& item : parsed["entries"]) {
            back.entries.push_back({item["_guid"].get<std::string>(),
                                    item["amount"].get<uint32_t>(), item["volume"].get<float>(),
                                    item["obtained"].get<bool>()});
        }
        back.texts = parsed["texts"].get<std::vector<std::string>>();
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_NlohmannBuildDumpParse)->Unit(benchmark::kMicrosecond);

}  // namespace
