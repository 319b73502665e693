/*
 * Checks how a transform turns local placement into world placement and back, through parents that
 * move, change or are inactive. Most tests build a small hierarchy, set values on one side and
 * compare the other side with figures worked out by hand, using Near to absorb rounding. The look
 * tests cover directions that give no heading, where the old rotation has to stay exactly as it
 * was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/epsilon.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Math.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;

// Each axis must differ by less than 1e-4. A NaN on any axis compares false, so it fails the
// check.
bool Near(const Vector3& a, const Vector3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

class TransformTest : public Testing::EngineFixture {};

TEST_F(TransformTest, WorldPlacementComposesParents) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->GetTransform()->SetLocalPosition({10, 0, 0});
    parent->GetTransform()->SetLocalAngles({0, 90, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    SceneObject* child = SceneObject::Create("child", parent->GetTransform());
    // The parent applies scale, then rotation, then position: (0,0,1) becomes (0,0,2), then
    // (2,0,0), then (12,0,0).
    child->GetTransform()->SetLocalPosition({0, 0, 1});

    // Yaw 90 turns +Z towards +X; scale 2 doubles the offset.
    EXPECT_TRUE(Near(child->GetTransform()->Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(child->GetTransform()->Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(child->GetTransform()->WorldScale(), {2, 2, 2}));

    // The way back undoes those steps in reverse: less (10,0,0) leaves (0,4,0), the yaw does not
    // touch Y, and halving gives (0,2,0).
    child->GetTransform()->SetPosition({10, 4, 0});
    EXPECT_TRUE(Near(child->GetTransform()->LocalPosition(), {0, 2, 0}));
    EXPECT_TRUE(Near(parent->GetTransform()->ToLocal({10, 4, 0}), {0, 2, 0}));
    EXPECT_TRUE(Near(child->GetTransform()->ToLocal({10, 4, 0}), {0, 0, 0}));
}

TEST_F(TransformTest, KeptMatricesFollowAMoveHigherUp) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* parent = SceneObject::Create("parent", root->GetTransform());
    SceneObject* child = SceneObject::Create("child", parent->GetTransform());
    // Needs the parent's inverse, so one may already be kept when the root moves.
    child->GetTransform()->SetPosition({1, 0, 0});
    EXPECT_TRUE(Near(child->GetTransform()->LocalPosition(), {1, 0, 0}));
    root->GetTransform()->SetLocalPosition({0, 0, 5});  // the parent's inverse is stale now
    child->GetTransform()->SetPosition({1, 0, 0});
    // The root now adds 5 on Z, so local Z must be -5; an inverse kept from before the move would
    // give (1,0,0).
    EXPECT_TRUE(Near(child->GetTransform()->LocalPosition(), {1, 0, -5}));
    // GLM matrices are stored by column, and the fourth column holds the translation.
    EXPECT_TRUE(Near(Vector3(child->GetTransform()->WorldMatrix()[3]), {1, 0, 0}));
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalPlacement) {
    SceneObject* a = SceneObject::Create("a");
    a->GetTransform()->SetLocalPosition({5, 0, 0});
    SceneObject* b = SceneObject::Create("b");
    b->GetTransform()->SetLocalPosition({0, 0, 3});
    b->GetTransform()->SetLocalAngles({0, 45, 0});

    // With true the world placement stays and the local one is recomputed: (0,0,3) less (5,0,0) is
    // (-5,0,3).
    b->GetTransform()->SetParent(a->GetTransform(), true);
    EXPECT_TRUE(Near(b->GetTransform()->Position(), {0, 0, 3}));
    EXPECT_TRUE(Near(b->GetTransform()->LocalPosition(), {-5, 0, 3}));
    EXPECT_NEAR(b->GetTransform()->Angles().y, 45.0f, 1e-3f);
    EXPECT_EQ(a->GetTransform()->ChildCount(), 1u);

    // With false the local values stay, so (-5,0,3) is now read as a world position; back under
    // "a" it gives (0,0,3) again.
    b->GetTransform()->SetParent(nullptr, false);
    EXPECT_TRUE(Near(b->GetTransform()->Position(), {-5, 0, 3}));
    EXPECT_EQ(a->GetTransform()->ChildCount(), 0u);

    b->GetTransform()->SetParent(a->GetTransform(), false);
    EXPECT_TRUE(Near(b->GetTransform()->Position(), {0, 0, 3}));
    // "b" is a child of "a" here, so this would close a loop in the hierarchy.
    EXPECT_THROW(a->GetTransform()->SetParent(b->GetTransform()), Engine::InvalidOperation);
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDisablesTheObject) {
    SceneObject* off = SceneObject::Create("off");
    off->SetActive(false);
    SceneObject* a = SceneObject::Create("a");
    EXPECT_TRUE(a->IsActiveInTree());
    a->GetTransform()->SetParent(off->GetTransform());
    EXPECT_FALSE(a->IsActiveInTree());
    // Active again without a SetActive call: the move under "off" never changed a's own flag.
    a->GetTransform()->SetParent(nullptr);
    EXPECT_TRUE(a->IsActiveInTree());
}

TEST(LookRotation, WithoutAHeadingTheOldRotationStays) {
    // A yaw of 30 rather than identity, so that a rotation reset to identity would be noticed.
    const Quaternion before = Engine::QuaternionFromEuler({0, 30, 0});
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Vector3 forward, up;
        bool turns;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 2}, {0, 1, 0}, true},
        {"to the right", {3, 0, 0}, {0, 1, 0}, true},
        {"straight up", {0, 5, 0}, {0, 1, 0}, false},
        {"straight down", {0, -1, 0}, {0, 1, 0}, false},
        {"along a sideways up", {-2, 0, 0}, {-1, 0, 0}, false},
        {"zero", {0, 0, 0}, {0, 1, 0}, false},
        {"not a number", {nan, 0, 1}, {0, 1, 0}, false},
        {"no up", {0, 0, 1}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion rotation = before;
        EXPECT_EQ(Engine::LookRotation(c.forward, c.up, rotation), c.turns);
        if (c.turns) {
            // Rotating keeps the unit length of +Z, so the target is normalized first: (3,0,0) is
            // compared as (1,0,0).
            EXPECT_TRUE(Near(rotation * Vector3(0, 0, 1), glm::normalize(c.forward)));
        } else {
            // Exact on purpose: a refused call must not write to the rotation at all.
            EXPECT_EQ(rotation, before);
        }
    }
}

TEST_F(TransformTest, LookingStraightUpOrAtItselfKeepsTheHeading) {
    SceneObject* o = SceneObject::Create("o");
    Engine::Transform* t = o->GetTransform();
    t->SetPosition({1, 0, 1});
    // Looks along (3,0,0), which sets a heading of +X. The next two calls give (0,9,0), straight
    // up, and a zero vector, and neither may change it.
    t->LookAt({4, 0, 1});
    const Quaternion heading = t->Rotation();
    t->LookAt({1, 9, 1});
    t->LookAt({1, 0, 1});
    EXPECT_EQ(t->Rotation(), heading);
    EXPECT_TRUE(Near(t->Forward(), {1, 0, 0}));
}

}  // namespace
