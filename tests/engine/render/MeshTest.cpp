#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include "engine/render/Material.h"

namespace {

// Every face of a closed convex shape faces away from its centre; flat
// shapes face up. A face turned inwards would be lit from behind.
TEST(Mesh, ShapesFaceOutwardsAndStayInsideTheirUnitBounds) {
    for (const auto& name : Engine::ShapeNames()) {
        const Engine::Mesh* mesh = Engine::FindShapeMesh(name);
        ASSERT_NE(mesh, nullptr) << name;
        ASSERT_GT(mesh->TriangleCount(), 0u) << name;
        const bool flat = name == "Plane" || name == "Disc";
        const float halfHeight = name == "Capsule" ? 1.0f : 0.5f;
        for (size_t t = 0; t < mesh->indices.size(); t += 3) {
            const auto& a = mesh->vertices[mesh->indices[t]];
            const auto& b = mesh->vertices[mesh->indices[t + 1]];
            const auto& c = mesh->vertices[mesh->indices[t + 2]];
            const Engine::Vector3 centroid = (a.position + b.position + c.position) / 3.0f;
            if (flat) {
                EXPECT_GT(a.normal.y, 0.99f) << name;
            } else {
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
    shared.color.a = 0.5f;
    EXPECT_TRUE(shared.IsTransparent());
    EXPECT_FALSE(instance->IsTransparent());
}

}  // namespace
