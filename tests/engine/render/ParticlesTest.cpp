// The purchase burst: particles thrown up from the object, falling under
// gravity, fading and shrinking over their life, from a pool made once.
#include "engine/render/Particles.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

namespace {

// Gives each test one burst on an object at (1, 2, 3), with round numbers that make halves and
// sums easy to check by hand.
class ParticlesTest : public Testing::EngineFixture {
protected:
    ParticlesTest() {
        // A fixed seed makes the random throws repeat from run to run.
        Engine::Random::Seed(7);
        auto* object = Engine::SceneObject::CreateIn(world()->DefaultScene(), "Burst");
        object->GetTransform()->SetPosition({1, 2, 3});
        burst = object->AddComponent<Engine::ParticleBurst>();
        burst->count = 10;
        // Room for one play of 10 but not for two, which the pool test relies on.
        burst->capacity = 16;
        burst->lifetime = 1.0f;
        burst->spread = 30.0f;
        burst->offset = {0, 0.5f, 0};
        burst->startColor = {1, 1, 0, 1};
        burst->endColor = {1, 0, 0, 0};
        burst->startSize = 0.4f;
        burst->endSize = 0.0f;
        Frame();
    }
    Engine::ParticleBurst* burst = nullptr;
};

TEST_F(ParticlesTest, APlayThrowsItsCountUpFromTheObjectAndGravityBringsThemDown) {
    EXPECT_FALSE(burst->IsPlaying());
    burst->Play();
    EXPECT_EQ(burst->LiveCount(), 10);
    for (const auto& p : burst->Pool()) {
        if (!p.Alive()) {
            continue;
        }
        // The object's y of 2 plus the offset of 0.5.
        EXPECT_EQ(p.position, Engine::Vector3(1, 2.5f, 3));
        // Within 30 degrees of straight up, 0.6 to 1.2 times the speed.
        const float length = glm::length(p.velocity);
        EXPECT_GE(length, 0.6f * burst->speed - 1e-4f);
        EXPECT_LE(length, 1.2f * burst->speed + 1e-4f);
        // y over length is the cosine of the angle from straight up, and it shrinks as the angle
        // grows, so 30 degrees sets a lower bound of about 0.866.
        EXPECT_GE(p.velocity.y / length, std::cos(glm::radians(30.0f)) - 1e-4f);
        EXPECT_EQ(burst->ColorOf(p), (Engine::Color{1, 1, 0, 1}));
        EXPECT_FLOAT_EQ(burst->SizeOf(p), 0.4f);
    }

    // A copy, because Step changes the pool in place; `after` below is a reference, so it follows
    // the later step too.
    const Engine::ParticleBurst::Particle before = *std::find_if(
        burst->Pool().begin(), burst->Pool().end(), [](const auto& p) { return p.Alive(); });
    const size_t index =
        static_cast<size_t>(std::find_if(burst->Pool().begin(), burst->Pool().end(),
                                         [](const auto& p) { return p.Alive(); }) -
                            burst->Pool().begin());
    burst->Step(0.1f);
    const auto& after = burst->Pool()[index];
    // A loss of 0.9 in 0.1 seconds is a pull of 9 units per second squared.
    EXPECT_NEAR(after.velocity.y, before.velocity.y - 0.9f, 1e-4f);
    EXPECT_GT(after.position.y, 2.5f);
    // Half way through its life: half way from start to end.
    const float half = after.life / 2.0f - after.age;
    burst->Step(half);
    // Alpha and green both run from 1 to 0 and the size from 0.4 to 0, so the middle is 0.5, 0.5
    // and 0.2.
    EXPECT_NEAR(burst->ColorOf(after).a, 0.5f, 1e-4f);
    EXPECT_NEAR(burst->ColorOf(after).g, 0.5f, 1e-4f);
    EXPECT_NEAR(burst->SizeOf(after), 0.2f, 1e-4f);

    // The frames take them all away by 1.25 lifetimes.
    Frames(80);
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_EQ(burst->LiveCount(), 0);
}

TEST_F(ParticlesTest, AFullPoolReusesItsOldestAndAllocatesNothing) {
    burst->Play();
    burst->Step(0.05f);
    // Counted from after the first play, so the making of the pool is left out.
    const uint64_t before = Bench::AllocationCount();
    burst->Play();  // 20 asked for, 16 places
    for (int i = 0; i < 30; ++i) {
        burst->Step(1.0f / 60.0f);
    }
    EXPECT_EQ(Bench::AllocationCount() - before, 0u);
    EXPECT_EQ(burst->LiveCount(), 16);
    int young = 0;
    for (const auto& p : burst->Pool()) {
        // The 30 steps add 0.5 seconds. Particles of the second play are 0.5 old and those of the
        // first 0.55, so 0.51 parts them.
        young += p.age < 0.51f ? 1 : 0;  // of the second play
    }
    // All 10 new ones got in: 6 in free places and 4 over the oldest, which leaves 6 of the first
    // play and 16 alive.
    EXPECT_EQ(young, 10);
}

}  // namespace
