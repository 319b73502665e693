// Which camera draws: a scene opened over another (the island behind the
// fading loading screen) is seen through its own camera from its first
// frame, and closing it hands the frame back.
#include <gtest/gtest.h>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/render/RenderComponents.h"
#include "tests/support/EngineFixture.h"

namespace {

class CameraTest : public Testing::EngineFixture {
protected:
    Engine::Camera* CameraIn(Engine::Scene* scene, const char* name) {
        return Engine::SceneObject::CreateIn(scene, name)->AddComponent<Engine::Camera>();
    }
};

TEST_F(CameraTest, TheSceneOpenedLastIsSeenThroughItsCameraUntilItCloses) {
    EXPECT_EQ(Engine::Camera::Current(), nullptr);
    Engine::Camera* loading = CameraIn(world()->DefaultScene(), "Loading camera");
    Frame();
    EXPECT_EQ(Engine::Camera::Current(), loading);

    Engine::Scene* island = world()->CreateScene("Island");
    Engine::Camera* rig = CameraIn(island, "Rig camera");
    Frame();
    EXPECT_EQ(Engine::Camera::Current(), rig);

    rig->SetEnabled(false);
    EXPECT_EQ(Engine::Camera::Current(), loading);
    rig->SetEnabled(true);
    EXPECT_EQ(Engine::Camera::Current(), rig);

    world()->DestroyScene(island);
    Frame();
    EXPECT_EQ(Engine::Camera::Current(), loading);
}

}  // namespace
