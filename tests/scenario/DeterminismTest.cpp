// The game is a function of its inputs: the same seed and the same fingers,
// frame by frame, give the same island and the same save file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerRouter.h"
#include "tests/support/GameFixture.h"

namespace {

struct Outcome {
    std::vector<std::string> transforms;  // every object, its path and exact placement
    std::string save;
    float walked = 0.0f;  // how far the character got from where it stood
};

void Describe(const Engine::SceneObject& object, std::vector<std::string>& out) {
    const Engine::Transform& t = *object.GetTransform();
    const Engine::Vector3 p = t.Position();
    const Engine::Quaternion r = t.Rotation();
    const Engine::Vector3 s = t.LocalScale();
    // Hexadecimal floats: equal text is equal bits.
    out.push_back(fmt::format("{} {:a} {:a} {:a} | {:a} {:a} {:a} {:a} | {:a} {:a} {:a}",
                              object.Path(), p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z));
    for (const auto& child : object.Children()) {
        Describe(*child, out);
    }
}

class DeterminismTest : public Testing::GameFixture {
protected:
    // A fresh profile, the island, a finger that walks the character around
    // for a while, then the game closes and saves.
    Outcome Play() {
        Shutdown();
        std::filesystem::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
        Engine::Clock::Reset();
        Engine::Random::Seed(20261223);
        Engine::Screen::Reset();
        Reboot();
        EXPECT_TRUE(RunUntil({"Main", "Profile"}, 200));

        Engine::Transform* character = world()->DefaultScene()->Find("Character")->GetTransform();
        const Engine::Vector3 start = character->Position();
        const Engine::Vector2 centre(540, 700);
        Engine::PointerRouter::Press(centre);
        for (int frame = 0; frame < 240; ++frame) {
            const float angle = static_cast<float>(frame) * 0.03f;
            Engine::PointerRouter::Move(centre +
                                        150.0f * Engine::Vector2(std::cos(angle), std::sin(angle)));
            Frame();
        }
        Engine::PointerRouter::Release(centre);
        Frames(60);

        Outcome outcome;
        outcome.walked = glm::length(character->Position() - start);
        for (Engine::Scene* scene : world()->Scenes()) {
            for (Engine::SceneObject* root : scene->Roots()) {
                Describe(*root, outcome.transforms);
            }
        }
        Shutdown();  // the profile manager saves as it goes
        std::ifstream file(folder / "main.save", std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        outcome.save = bytes.str();
        return outcome;
    }
};

TEST_F(DeterminismTest, TwoRunsWithTheSameSeedAndInputEndTheSame) {
    const Outcome first = Play();
    const Outcome second = Play();
    ASSERT_FALSE(first.save.empty());
    EXPECT_GT(first.walked, 1.0f) << "the finger did not move the character";
    EXPECT_EQ(first.save, second.save);
    ASSERT_EQ(first.transforms.size(), second.transforms.size());
    for (size_t i = 0; i < first.transforms.size(); ++i) {
        EXPECT_EQ(first.transforms[i], second.transforms[i]);
    }
    ExpectNoErrors();
}

}  // namespace
