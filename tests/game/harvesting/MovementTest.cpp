// The joystick, the character walking by it and the camera rig following,
// in a small scene: a 20 x 20 floor, the character at its centre, a
// floating joystick over the whole screen (one canvas unit per pixel).
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/stats/Stats.h"
#include "game/RegisterGameTypes.h"
#include "game/harvesting/Movement.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FailureOf.h"

namespace {

using Engine::PointerRouter;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::AxisOptions;
using Zembrin::Bramblewick::Harvesting::CameraMovementController;
using Zembrin::Bramblewick::Harvesting::FloatingJoystick;
using Zembrin::Bramblewick::Harvesting::Joystick;
namespace Stats = ZembrinGames::Tessel::Stats;

class MovementTest : public Testing::EngineFixture {
protected:
    MovementTest()
        : database((Zembrin::Bramblewick::RegisterGameTypes(),
                    std::string(BRAMBLEWICK_TEST_DATA) + "/game")) {
        Engine::Screen::Reset();
    }
    ~MovementTest() override {
        for (Engine::Scene* s : world()->Scenes()) {
            world()->DestroyScene(s);
        }
    }

    void Make() {
        scene = database.Load<Engine::SceneAsset>("WalkScene.json")->Clone(*world(), true);
    }
    void Load() {
        Make();
        Frame();  // starts everything and builds the floor's mesh
        ASSERT_TRUE(runtime->GetNavigation().HasMesh());
    }
    SceneObject* Find(const char* path) { return scene->Find(path); }
    Joystick& Stick() { return *Find("UI/Joystick")->GetComponent<FloatingJoystick>(); }
    Engine::Transform& Character() { return *Find("Character")->GetTransform(); }
    float Velocity() {
        return Find("Character")->GetComponent<Engine::Animator>()->Parameter("Velocity");
    }
    CameraMovementController& Rig(const char* path = "Rig") {
        return *Find(path)->GetComponent<CameraMovementController>();
    }
    Stats::Stat<float>& SpeedStat() {
        using Zembrin::Tessel::Backbone::Users::Components::StatsComponent;
        auto* carrier =
            database.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("Carrier.json");
        return carrier->Current->GetComponent<StatsComponent>()->Find<float>(
            database.Load<Stats::FloatStatModel>("Speed.json"));
    }
    // Puts a finger down at `from` and drags it to `to`, one frame each.
    void Push(Vector2 from, Vector2 to) {
        PointerRouter::Press(from);
        Frame();
        PointerRouter::Move(to);
        Frame();
    }

    Engine::AssetDatabase database;
    Engine::Scene* scene = nullptr;
};

TEST_F(MovementTest, TheJoystickTurnsTheDragIntoItsInput) {
    // Background radius 100; dead zone 0.1. Each case presses at (500, 600),
    // which becomes the centre, then drags.
    struct Case {
        AxisOptions axis;
        bool snap;
        Vector2 to;
        Vector2 expected;
    };
    const float d = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {AxisOptions::Both, false, {550, 600}, {0.5f, 0.0f}},
        {AxisOptions::Both, false, {500, 530}, {0.0f, -0.7f}},
        {AxisOptions::Both, false, {900, 600}, {1.0f, 0.0f}},  // beyond the rim: length 1
        {AxisOptions::Both, false, {700, 800}, {d, d}},        // beyond, diagonally
        {AxisOptions::Both, false, {508, 604}, {0.0f, 0.0f}},  // inside the dead zone
        {AxisOptions::Horizontal, false, {550, 660}, {0.5f, 0.0f}},
        {AxisOptions::Vertical, false, {550, 660}, {0.0f, 0.6f}},
        {AxisOptions::Both, true, {530, 670}, {0.0f, 1.0f}},  // snapped: 0.3 -> 0, 0.7 -> 1
        {AxisOptions::Both, true, {440, 600}, {-1.0f, 0.0f}},
    };
    Load();
    Joystick& stick = Stick();
    auto* handle = Find("UI/Joystick/Background/Handle")->GetComponent<Engine::UiRect>();
    int dragged = 0;
    Vector2 seenInDragged{-9.0f};
    stick.Dragged() += Engine::Delegate<>::Kept([&] {
        ++dragged;
        seenInDragged = Vector2(stick.Horizontal(), stick.Vertical());
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag to " << c.to.x << ", " << c.to.y);
        stick.axisOptions = c.axis;
        stick.snapX = stick.snapY = c.snap;
        dragged = 0;
        PointerRouter::Press({500, 600});
        Frame();
        EXPECT_EQ(dragged, 1);  // the press is handled as a drag, from zero
        EXPECT_EQ(seenInDragged, Vector2(0.0f));
        PointerRouter::Move(c.to);
        Frame();
        EXPECT_EQ(dragged, 2);
        EXPECT_NEAR(stick.Horizontal(), c.expected.x, 1e-5f);
        EXPECT_NEAR(stick.Vertical(), c.expected.y, 1e-5f);
        EXPECT_EQ(seenInDragged, Vector2(stick.Horizontal(), stick.Vertical()));
        // The handle shows the unsnapped input at half the radius (|-0.5|).
        EXPECT_NEAR(glm::length(handle->layout.offset - stick.Input() * 50.0f), 0.0f, 1e-3f);
        PointerRouter::Release(c.to);
        Frame();
        EXPECT_EQ(stick.Input(), Vector2(0.0f));
        EXPECT_EQ(handle->layout.offset, Vector2(0.0f));
    }
}

TEST_F(MovementTest, TheFloatingJoystickIsNeverDrawnAndTakesAbsoluteSettings) {
    Load();
    EXPECT_FALSE(Find("UI/Joystick/Background")->IsActive());
    EXPECT_FLOAT_EQ(Stick().deadZone, 0.1f);
    EXPECT_FLOAT_EQ(Stick().handleRange, 0.5f);
    Push({300, 900}, {400, 900});
    EXPECT_FALSE(Find("UI/Joystick/Background")->IsActive());
    auto* background = Find("UI/Joystick/Background")->GetComponent<Engine::UiRect>();
    EXPECT_EQ(background->CanvasRect().Center(), Vector2(300, 900));
}

TEST_F(MovementTest, AJoystickOutsideACanvasSaysSoAndDoesNothing) {
    Load();
    SceneObject* lost = SceneObject::Create("Lost");
    lost->AddComponent<Engine::UiRect>();
    auto* stick = lost->AddComponent<FloatingJoystick>();
    Frame();
    EXPECT_TRUE(
        log.Sink().Contains(Engine::LogLevel::Error, "The Joystick is not placed inside a canvas"));
    Engine::PointerEvent data;
    data.position = {999, 999};
    stick->OnPress(data);
    stick->OnDrag(data);
    EXPECT_EQ(stick->Input(), Vector2(0.0f));
}

TEST_F(MovementTest, TheCharacterWalksFacesAndStops) {
    Load();
    const float dt = 1.0f / 60.0f;
    const float d = 1.0f / std::sqrt(2.0f);
    Push({500, 600}, {700, 800});  // full push, up and right
    Vector3 before = Character().Position();
    Frame(dt);
    Vector3 step = Character().Position() - before;
    EXPECT_NEAR(step.x, 4.0f * dt * d, 1e-4f);  // speed 4 from the stat
    EXPECT_NEAR(step.z, 4.0f * dt * d, 1e-4f);
    const Vector3 facing = Character().Forward();
    EXPECT_NEAR(facing.x, d, 1e-4f);
    EXPECT_NEAR(facing.z, d, 1e-4f);
    EXPECT_NEAR(Velocity(), 1.0f, 1e-3f);

    // Raised from 4 to 5: faster from the next frame, still about full speed.
    Stats::FloatModifier plusOne(1.0f, Stats::ModifierType::Flat,
                                 database.Load<Stats::FloatStatModel>("Speed.json"));
    SpeedStat().AddModifier(&plusOne);
    before = Character().Position();
    Frame(dt);
    EXPECT_NEAR(glm::length(Character().Position() - before), 5.0f * dt, 1e-4f);
    EXPECT_NEAR(Velocity(), 1.0f, 1e-3f);

    // Released: it stops where it is, keeps its facing, and the walk ends.
    PointerRouter::Release({700, 800});
    Frame(dt);
    before = Character().Position();
    const auto rotation = Character().Rotation();
    Frame(dt);
    EXPECT_EQ(Character().Position(), before);
    EXPECT_EQ(Character().Rotation(), rotation);
    EXPECT_FLOAT_EQ(Velocity(), 0.0f);
    SpeedStat().RemoveModifier(&plusOne);
}

// Game time follows the wall clock: a stick held for two wall seconds walks
// the character 8 m (speed 4) at 10, 30 and 60 frames a second. Each frame
// moves it by its speed times the frame's length, so the rates differ only
// by rounding in the sums: a centimetre is room enough, and a game that
// counted a fixed 1/60 s a frame would fall short by metres below 60.
TEST_F(MovementTest, AHeldStickWalksAsFarInTheSameTimeAtAnyFrameRate) {
    for (const double perSecond : {10.0, 30.0, 60.0}) {
        SCOPED_TRACE(testing::Message() << perSecond << " frames a second");
        if (scene) {
            world()->DestroyScene(scene);
            RestartRuntime();
        }
        Load();
        FramesOnClock(perSecond, 1.0 / perSecond);
        PointerRouter::Press({500, 600});
        FramesOnClock(perSecond, 1.0 / perSecond);
        const Vector3 from = Character().Position();
        const double gameFrom = Engine::Time::SinceStartPrecise();
        PointerRouter::Move({700, 600});  // full push to the right
        FramesOnClock(perSecond, 2.0);
        const Vector3 walked = Character().Position() - from;
        EXPECT_NEAR(Engine::Time::SinceStartPrecise() - gameFrom, 2.0, 1e-4);
        EXPECT_NEAR(walked.x, 8.0f, 0.01f);
        EXPECT_NEAR(walked.z, 0.0f, 1e-4f);
        EXPECT_NEAR(Velocity(), 1.0f, 1e-3f);  // the walk cycle at full speed
        PointerRouter::Release({700, 600});
        FramesOnClock(perSecond, 1.0 / perSecond);
    }
}

TEST_F(MovementTest, PushedExactlySidewaysTheCharacterWalksWithoutTurning) {
    Load();
    const auto rotation = Character().Rotation();
    Push({500, 600}, {300, 600});  // straight left: v = 0
    const Vector3 before = Character().Position();
    Frames(10);
    EXPECT_LT(Character().Position().x, before.x - 0.5f);
    EXPECT_NEAR(Character().Position().z, before.z, 1e-4f);
    EXPECT_EQ(Character().Rotation(), rotation);
}

TEST_F(MovementTest, TheRigKeepsItsPlaneAndGlidesAfterTheCharacter) {
    Make();
    CameraMovementController& rig = Rig();
    Engine::Transform& t = *rig.GetTransform();
    Engine::Transform& still = *Rig("Still Rig").GetTransform();
    const Vector3 stillAtStart = still.Position();
    // Placed at once when created: at its height, the character in sight.
    EXPECT_FLOAT_EQ(t.Position().y, 10.0f);
    const Vector3 placed = rig.GetCameraPointWithDefaultOffset(Character());
    EXPECT_NEAR(glm::length(t.Position() - placed), 0.0f, 1e-4f);
    const Vector3 sight = glm::normalize(t.Position() - Vector3(0, 0, -1) - Character().Position());
    EXPECT_NEAR(glm::dot(sight, -Find("Rig/Camera")->GetTransform()->Forward()), 1.0f, 1e-4f);
    Frame();

    // The character walks off and stops; each frame the rig closes
    // dt x speed of what is left, in its plane.
    Push({500, 600}, {700, 600});
    Frames(30);
    PointerRouter::Release({700, 600});
    Frame();
    const Vector3 goal = rig.GetCameraPointWithDefaultOffset(Character());
    float left = glm::length(goal - t.Position());
    ASSERT_GT(left, 0.1f);
    const float dt = 1.0f / 30.0f;
    for (int i = 0; i < 5; ++i) {
        Frame(dt);
        const float now = glm::length(goal - t.Position());
        EXPECT_NEAR(now, left * (1.0f - dt * 5.0f), 1e-4f);
        EXPECT_FLOAT_EQ(t.Position().y, 10.0f);
        left = now;
    }

    // Handed over: it stays; handed back: it glides the same way.
    rig.IsControlling = false;
    const Vector3 held = t.Position();
    Frames(10, dt);
    EXPECT_EQ(t.Position(), held);
    rig.IsControlling = true;
    Frame(dt);
    EXPECT_NEAR(glm::length(goal - t.Position()), left * (1.0f - dt * 5.0f), 1e-4f);

    // A rig of speed 0 never moves after its placement.
    EXPECT_EQ(still.Position(), stillAtStart);
}

TEST_F(MovementTest, ARigThatCannotReachItsPlaneFails) {
    Load();
    CameraMovementController& rig = Rig();
    Engine::Transform* camera = Find("Rig/Camera")->GetTransform();
    for (const Vector3 euler : {Vector3(0, 0, 0), Vector3(-30, 0, 0)}) {  // level, then upwards
        camera->SetLocalAngles(euler);
        EXPECT_EQ(Testing::FailureOf([&] { rig.GetCameraPoint(Character(), Vector3(0.0f)); }),
                  "Camera plane was not reached");
    }
    // Below the plane with the camera looking down works; above it fails.
    camera->SetLocalAngles({45, 0, 0});
    SceneObject* high = SceneObject::Create("High");
    high->GetTransform()->SetPosition({0, 12, 0});
    EXPECT_EQ(Testing::FailureOf([&] { rig.GetCameraPoint(*high->GetTransform(), Vector3(0.0f)); }),
              "Camera plane was not reached");
}

}  // namespace
