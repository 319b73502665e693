// Bushes and their berries, driven as a hoover drives them: each test holds
// the flight's two points and the juice's receiver itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "tests/support/HarvestFixture.h"

namespace {

using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::JuiceReceiver;

// Takes the juice of berries, and notes when.
class Receiver : public Engine::Component {
public:
    void Take(uint32_t juice) {
        juices.push_back(juice);
        times.push_back(Engine::Time::SinceStart());
    }
    std::vector<uint32_t> juices;
    std::vector<float> times;
};

class BushesTest : public Testing::HarvestFixture {
protected:
    BushesTest() {
        Load();
        end = Engine::SceneObject::Create("End")->GetTransform();
        end->SetPosition({0, 1, -2});
        control = Engine::SceneObject::Create("Control")->GetTransform();
        control->SetPosition({0, 2, -1});
        receiver = Engine::SceneObject::Create("Receiver")->AddComponent<Receiver>();
    }
    JuiceReceiver ToReceiver() { return JuiceReceiver(receiver, &Receiver::Take); }
    void Pick(float damage = 5.0f) { Bush().TryPickBerry(end, control, damage, ToReceiver()); }
    // Frames of `seconds`, asking the bush for a berry in each, as the hoover does.
    void PickFor(float seconds, float damage = 5.0f) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0f)); ++i) {
            Pick(damage);
            Frame();
        }
    }
    int Tearing() {
        int n = 0;
        for (size_t i = 0; i < Bush().BerryCount(); ++i) {
            n += Bush().Berry(i)->IsTearingOff();
        }
        return n;
    }
    bool Shown(int i) {
        return Find("Near Bush")
            ->Find("Berries")
            ->Children()[static_cast<size_t>(i)]
            ->GetComponent<Engine::MeshVisual>()
            ->Enabled();
    }

    Engine::Transform* end = nullptr;
    Engine::Transform* control = nullptr;
    Receiver* receiver = nullptr;
};

TEST_F(BushesTest, BerriesComeOffOneAtATimeInOrderAndPayOnArrival) {
    ASSERT_EQ(Bush().BerryCount(), 3u);
    EXPECT_EQ(Berry(0).GetTransform()->Owner()->Name(), "Berry 1");  // hierarchy order
    EXPECT_EQ(Berry(2).GetTransform()->Owner()->Name(), "Berry 3");
    EXPECT_EQ(Berry(0).JuicyValue(), 5u);  // the bush's values, given to its berries
    EXPECT_FLOAT_EQ(Berry(0).CooldownTime(), 2.0f);

    const float start = Engine::Time::SinceStart();
    std::vector<float> flights(3, -1.0f);
    for (int frame = 0; frame < 60 * 7; ++frame) {
        Pick();  // every frame, as the hoover asks: still one tear-off at a time
        Frame();
        EXPECT_LE(Tearing(), 1);
        for (int i = 0; i < 3; ++i) {
            if (flights[i] < 0 && Berry(i).berryState == BerryState::FollowCharacter) {
                flights[i] = Engine::Time::SinceStart() - start;
            }
        }
    }
    // healPoint 10 at damage 5: two seconds each, the next begun as one flies.
    const float frame = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(flights[i], 2.0f * static_cast<float>(i + 1), 2 * frame) << "berry " << i;
    }
    ASSERT_EQ(receiver->juices, (std::vector<uint32_t>{5, 5, 5}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(receiver->times[static_cast<size_t>(i)] - start, flights[i] + 0.5f, 2 * frame);
    }
}

TEST_F(BushesTest, ATearOffCalledOffPaysNothingAndTheBushMayPickAgainAtOnce) {
    const Vector3 rest = Berry(0).GetTransform()->Position();
    const Engine::Quaternion restRotation = Berry(0).GetTransform()->Rotation();
    PickFor(1.0f);
    ASSERT_TRUE(Berry(0).IsTearingOff());
    EXPECT_NE(Berry(0).GetTransform()->Rotation(), restRotation);  // turned towards the hoover

    Bush().DisablePickBerry();
    EXPECT_EQ(Berry(0).berryState, BerryState::CanPicked);
    EXPECT_EQ(Berry(0).GetTransform()->Position(), rest);
    EXPECT_FALSE(Bush().IsPickingBerry());
    Seconds(0.35f);  // turned back
    EXPECT_GT(std::abs(glm::dot(Berry(0).GetTransform()->Rotation(), restRotation)), 1.0f - 1e-5f);
    Seconds(2.0f);
    EXPECT_TRUE(receiver->juices.empty());

    Pick();
    EXPECT_TRUE(Bush().IsPickingBerry());
    EXPECT_TRUE(Berry(0).IsTearingOff());
}

TEST_F(BushesTest, EachBerryTornOffSoundsTheBushsPickOnceAndACalledOffOneNone) {
    auto* pick = Find("Near Bush")->AddComponent<Engine::SoundSource>();
    pick->clip = "pick.wav";
    PickFor(1.0f);
    Bush().DisablePickBerry();  // called off halfway: no berry came off
    EXPECT_TRUE(audio->played.empty());

    std::vector<size_t> heardAt;  // the number of sounds as each berry starts its flight
    std::vector<BerryState> before(3, BerryState::CanPicked);
    for (int frame = 0; frame < 60 * 7; ++frame) {
        Pick();
        Frame();
        for (int i = 0; i < 3; ++i) {
            if (Berry(i).berryState == BerryState::FollowCharacter &&
                before[static_cast<size_t>(i)] != BerryState::FollowCharacter) {
                heardAt.push_back(audio->played.size());
            }
            before[static_cast<size_t>(i)] = Berry(i).berryState;
        }
    }
    EXPECT_EQ(heardAt, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(audio->played, (std::vector<std::string>(3, "pick.wav")));

    Engine::Audio::SetMuted(true);  // the sound setting off
    Seconds(3.0f);                  // the berries grow back
    bool flew = false;
    for (int frame = 0; frame < 60 * 4 && !flew; ++frame) {
        Pick();
        Frame();
        for (int i = 0; i < 3; ++i) {
            flew = flew || Berry(i).berryState == BerryState::FollowCharacter;
        }
    }
    Engine::Audio::SetMuted(false);
    EXPECT_TRUE(flew);
    EXPECT_EQ(audio->played.size(), 3u);
}

TEST_F(BushesTest, AFlyingOrEatenBerryIgnoresBeingLetGo) {
    Bush().healPoint = 0;  // off at once
    Pick();
    Frames(2);
    ASSERT_EQ(Berry(0).berryState, BerryState::FollowCharacter);
    Berry(0).DisablePick();
    EXPECT_EQ(Berry(0).berryState, BerryState::FollowCharacter);
    Seconds(0.6f);
    ASSERT_EQ(Berry(0).berryState, BerryState::Cooldown);
    EXPECT_FALSE(Shown(0));
    Berry(0).DisablePick();
    EXPECT_EQ(Berry(0).berryState, BerryState::Cooldown);
    EXPECT_EQ(receiver->juices, (std::vector<uint32_t>{5}));
}

TEST_F(BushesTest, AnEatenBerryGrowsBackAfterItsCooldown) {
    Bush().healPoint = 0;
    Pick();
    // Arrival after the half-second flight.
    while (receiver->juices.empty()) {
        Frame();
    }
    const float eaten = Engine::Time::SinceStart();
    auto whenShown = [&] {
        while (!Shown(0)) {
            Frame();
        }
        return Engine::Time::SinceStart();
    };
    auto whenReady = [&] {
        while (Berry(0).berryState != BerryState::CanPicked) {
            EXPECT_EQ(Bush().GetReadyForPickBerries().size(), 2u) << "a berry growing is not ready";
            Frame();
        }
        return Engine::Time::SinceStart();
    };
    const float shown = whenShown();
    EXPECT_NEAR(shown - eaten, 2.0f, 0.05f);
    EXPECT_NEAR(whenReady() - shown, 0.33f, 0.05f);

    // Its countdown ran through the growth: the second time it is back sooner.
    const size_t before = receiver->juices.size();
    while (receiver->juices.size() == before || Berry(0).berryState != BerryState::Cooldown) {
        Pick();
        Frame();
    }
    const float eatenAgain = Engine::Time::SinceStart();
    EXPECT_NEAR(whenShown() - eatenAgain, 2.0f - 0.33f, 0.05f);
}

TEST_F(BushesTest, ABushIsEmptyOnlyWhenEveryBerryIsEaten) {
    Bush().healPoint = 0;
    EXPECT_FALSE(Bush().CheckForEmpty());
    PickFor(0.6f);
    PickFor(0.1f);
    while (!Bush().CheckForEmpty()) {
        PickFor(0.1f);
    }
    EXPECT_EQ(receiver->juices.size(), 3u);
    EXPECT_FALSE(Bush().HasReadyBerries());
    // Growing back still counts as eaten.
    while (!Shown(0)) {
        Frame();
    }
    EXPECT_TRUE(Bush().CheckForEmpty());
    EXPECT_TRUE(Bush().GetReadyForPickBerries().empty());
}

TEST_F(BushesTest, ADamageThatNeverEndsATearOffIsRefused) {
    struct Case {
        const char* name;
        int32_t healPoint;
        float damage;
    };
    const Case cases[] = {
        {"no damage", 10, 0.0f},
        {"negative damage", 10, -2.0f},
        {"not a number", 10, std::nanf("")},
        {"a negative toughness", -5, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bush().healPoint = c.healPoint;
        PickFor(0.5f, c.damage);
        EXPECT_FALSE(Bush().IsPickingBerry());
        EXPECT_EQ(Tearing(), 0);
        EXPECT_EQ(Berry(0).berryState, BerryState::CanPicked);
    }
    // Said once for the bush, not every frame.
    size_t warnings = 0;
    for (const auto& e : log.Entries()) {
        warnings += e.text.find("refuses a tear-off") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1u);
    Bush().healPoint = 10;
    Pick(5.0f);
    EXPECT_TRUE(Bush().IsPickingBerry());  // a sound damage is taken again
}

TEST_F(BushesTest, ATearOffEndedByItsHooverGoingFreesTheBush) {
    // The hoover (its end point) goes mid tear-off: the berry rests again
    // and the bush is not left waiting for a tear-off that will never end.
    PickFor(1.0f);
    ASSERT_TRUE(Bush().IsPickingBerry());
    Engine::Object::Destroy(end->Owner());
    Frames(2);
    EXPECT_EQ(Berry(0).berryState, BerryState::CanPicked);
    EXPECT_FALSE(Bush().IsPickingBerry());

    end = Engine::SceneObject::Create("New End")->GetTransform();
    PickFor(2.1f);
    EXPECT_EQ(Berry(0).berryState, BerryState::FollowCharacter);

    // The berry itself goes while it is torn off: the bush picks the next.
    PickFor(0.5f);
    ASSERT_TRUE(Berry(1).IsTearingOff());
    Engine::Object::Destroy(Berry(1).Owner());
    Frame();
    EXPECT_FALSE(Bush().IsPickingBerry());
    Pick();
    EXPECT_TRUE(Berry(2).IsTearingOff());
}

TEST_F(BushesTest, ABerryWhoseHooverWentOnTheWayPaysNobody) {
    Bush().healPoint = 0;
    Pick();
    Frames(10);
    ASSERT_EQ(Berry(0).berryState, BerryState::FollowCharacter);
    Engine::Object::Destroy(receiver->Owner());
    Seconds(0.6f);
    EXPECT_EQ(Berry(0).berryState, BerryState::Cooldown);  // eaten, by nobody

    // Only the control point goes: the flight ends there and still pays.
    receiver = Engine::SceneObject::Create("Receiver")->AddComponent<Receiver>();
    Pick();
    Frames(2);
    ASSERT_EQ(Berry(1).berryState, BerryState::FollowCharacter);
    Engine::Object::Destroy(control->Owner());
    Frames(2);
    EXPECT_EQ(Berry(1).berryState, BerryState::Cooldown);
    EXPECT_EQ(receiver->juices, (std::vector<uint32_t>{5}));
}

TEST_F(BushesTest, AGrowthStartedAgainReplacesTheOneUnderWay) {
    Bush().healPoint = 0;
    Pick();
    Seconds(0.6f);
    ASSERT_EQ(Berry(0).berryState, BerryState::Cooldown);
    const Vector3 rest(0.2f);
    Berry(0).SpawnBerry();
    Seconds(0.2f);
    Berry(0).SpawnBerry();  // the countdown ran out again meanwhile
    Seconds(0.2f);          // the first growth would have ended by now
    EXPECT_EQ(Berry(0).berryState, BerryState::Cooldown);
    EXPECT_LT(Berry(0).GetTransform()->LocalScale().x, rest.x);
    Seconds(0.15f);
    EXPECT_EQ(Berry(0).berryState, BerryState::CanPicked);
    EXPECT_NEAR(Berry(0).GetTransform()->LocalScale().x, rest.x, 1e-5f);
}

TEST_F(BushesTest, ABerryFacingAlongItsUpKeepsItsHeading) {
    // The berries look with "left" as up: a hoover straight to their left
    // gives no heading to turn to.
    const Vector3 at = Berry(1).GetTransform()->Position();
    end->SetPosition(at + Vector3(-3, 0, 0));
    const Engine::Quaternion before = Berry(1).GetTransform()->Rotation();
    Berry(1).Shake(end, true);
    Frames(5);
    const Engine::Quaternion after = Berry(1).GetTransform()->Rotation();
    EXPECT_FALSE(std::isnan(after.w) || std::isnan(after.x));
    EXPECT_EQ(after, before);
}

}  // namespace
