/*
 * Checks the built-in shape meshes, the materials that colour them and the list of visuals to
 * draw. Shapes are looked up by name and tested triangle by triangle. Materials hold numbers that
 * can be reached by name or by an id shared between materials, and a clone goes its own way
 * afterwards. The visuals enter and leave their list as their objects are switched on and off,
 * which needs the engine fixture; the other tests run without it.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "tests/support/EngineFixture.h"

namespace {

// Every face of a closed convex shape faces away from its centre; flat
// shapes face up. A face turned inwards would be lit from behind.
TEST(Mesh, ShapesFaceOutwardsAndStayInsideTheirUnitBounds) {
    for (const auto& name : Engine::ShapeNames()) {
        const Engine::Mesh* mesh = Engine::FindShapeMesh(name);
        ASSERT_NE(mesh, nullptr) << name;
        ASSERT_GT(mesh->TriangleCount(), 0u) << name;
        const bool flat = name == "Plane" || name == "Disc";
        // The capsule reaches from -1 to 1 in height, twice as tall as the other shapes.
        const float halfHeight = name == "Capsule" ? 1.0f : 0.5f;
        for (size_t t = 0; t < mesh->indices.size(); t += 3) {
            const auto& a = mesh->vertices[mesh->indices[t]];
            const auto& b = mesh->vertices[mesh->indices[t + 1]];
            const auto& c = mesh->vertices[mesh->indices[t + 2]];
            const Engine::Vector3 centroid = (a.position + b.position + c.position) / 3.0f;
            if (flat) {
                EXPECT_GT(a.normal.y, 0.99f) << name;
            } else {
                // The shapes are centred on the origin, so the face's centroid is also the
                // direction outwards, and a positive dot product means the normal points that way.
                // Flat shapes cannot use this: their centroids lie in the plane itself, at right
                // angles to the normal.
                EXPECT_GT(glm::dot(a.normal, centroid), 0.0f) << name << " face " << t / 3;
            }
            for (const auto* v : {&a, &b, &c}) {
                EXPECT_LE(std::abs(v->position.x), 0.5001f) << name;
                EXPECT_LE(std::abs(v->position.y), halfHeight + 0.0001f) << name;
                EXPECT_LE(std::abs(v->position.z), 0.5001f) << name;
            }
        }
    }
    EXPECT_EQ(Engine::FindShapeMesh("Teapot"), nullptr);
    // Compares addresses: asking twice gives the same mesh, not an equal copy.
    EXPECT_EQ(Engine::FindShapeMesh("Box"), Engine::FindShapeMesh("Box"));
}

TEST(Material, FloatsByNameAndInstancesAreIndependent) {
    Engine::Material shared;
    shared.SetNumber("Opacity", 0.5f);
    auto instance = shared.Clone();
    instance->SetNumber("Opacity", 1.0f);
    instance->SetNumber("GlowStrength", 2.0f);
    EXPECT_FLOAT_EQ(shared.Number("Opacity"), 0.5f);
    EXPECT_FLOAT_EQ(instance->Number("Opacity"), 1.0f);
    EXPECT_FALSE(shared.HasFloat("GlowStrength"));
    EXPECT_FLOAT_EQ(shared.Number("Missing", 7.0f), 7.0f);
    // The clone has its own colour as well as its own numbers, so halving the shared alpha leaves
    // the instance, at opacity 1, opaque.
    shared.color.a = 0.5f;
    EXPECT_TRUE(shared.IsTransparent());
    EXPECT_FALSE(instance->IsTransparent());
    instance->SetNumber("Opacity", 0.4f);  // an opacity below 1 blends too
    EXPECT_TRUE(instance->IsTransparent());
}

TEST(Material, PropertiesByNumberAreTheSameForEveryMaterialAndAddWhenMissing) {
    const int32_t glow = Engine::Material::PropertyToId("Vector1_Test");
    EXPECT_EQ(Engine::Material::PropertyToId("Vector1_Test"), glow);
    EXPECT_NE(Engine::Material::PropertyToId("Vector1_Other"), glow);
    Engine::Material a, b;
    a.SetNumber("Vector1_Test", 2.0f);
    EXPECT_FLOAT_EQ(a.Number(glow), 2.0f);
    a.SetNumber(glow, 6.0f);
    EXPECT_FLOAT_EQ(a.Number("Vector1_Test"), 6.0f);
    // The id is known to every material, but the value is not: b was never given one, so it
    // answers with the fallback.
    EXPECT_FLOAT_EQ(b.Number(glow, -1.0f), -1.0f);
    b.SetNumber(glow, 3.0f);
    EXPECT_TRUE(b.HasFloat("Vector1_Test"));
    EXPECT_FLOAT_EQ(b.Number(glow), 3.0f);
    EXPECT_FLOAT_EQ(b.Number(-5, 9.0f), 9.0f);  // a number no name was given
}

TEST(Material, EachShaderNamesTheInputsItReads) {
    const auto* hoover = Engine::ShaderInputs("hoover");
    ASSERT_NE(hoover, nullptr);
    std::vector<std::string> names;
    for (const auto& input : *hoover) {
        names.push_back(input.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Opacity", "Glow", "GlowSpeed"}));
    EXPECT_NE(Engine::ShaderInputs("lit"), nullptr);
    EXPECT_EQ(Engine::ShaderInputs("toon"), nullptr);
    Engine::MaterialFloat named{"Glow", 6.0f, "Glow"};
    EXPECT_EQ(named.Input(), "Glow");
    // With no input named, the float's own name serves as the input.
    EXPECT_EQ((Engine::MaterialFloat{"Opacity", 1.0f, {}}).Input(), "Opacity");
}

// The drawn list keeps the order the visuals came in, whichever leave and
// however many (a scene's teardown takes them all, one at a time).
class MeshVisualList : public Testing::EngineFixture {};

TEST_F(MeshVisualList, KeepsTheOrderOfThoseThatStayAsOthersLeave) {
    std::vector<Engine::MeshVisual*> visuals;
    for (int i = 0; i < 8; ++i) {
        visuals.push_back(Engine::SceneObject::Create("v")->AddComponent<Engine::MeshVisual>());
    }
    const auto listed = [] {
        return std::vector<Engine::MeshVisual*>(Engine::MeshVisual::All().begin(),
                                                Engine::MeshVisual::All().end());
    };
    ASSERT_EQ(listed(), visuals);
    // Taken before anything leaves, to show that a change to the list moves the version; by how
    // much is left open.
    const uint64_t version = Engine::MeshVisual::ListVersion();
    for (int i : {1, 4}) {
        visuals[i]->Owner()->SetActive(false);
    }
    EXPECT_NE(Engine::MeshVisual::ListVersion(), version);
    // Filling a gap with the last visual would be quicker but would put 7 in the place of 1; the
    // order 0, 2, 3, 5, 6, 7 rules that out.
    EXPECT_EQ(listed(), (std::vector{visuals[0], visuals[2], visuals[3], visuals[5], visuals[6],
                                     visuals[7]}));
    for (int i : {0, 2, 3, 5, 6}) {  // closed on the way, past half
        visuals[i]->Owner()->SetActive(false);
    }
    visuals[1]->Owner()->SetActive(true);
    // Only 7 stayed throughout. Visual 1 comes back as a newcomer at the end, not to its old place
    // ahead of 7.
    EXPECT_EQ(listed(), (std::vector{visuals[7], visuals[1]}));
}

}  // namespace
