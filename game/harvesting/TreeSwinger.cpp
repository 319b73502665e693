#include "game/harvesting/TreeSwinger.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

void TreeSwinger::OnStart() {
    trees.clear();
    Engine::Transform* self = GetTransform();
    trees.reserve(self->ChildCount());
    // A randomness of 0.5 shifts a setting by between -0.5 and 0.5.
    const auto spread = [](float randomness) {
        return Engine::Random::Between(-randomness, randomness);
    };
    for (size_t i = 0; i < self->ChildCount(); ++i) {
        // Drawn one after another, in this order, for each tree.
        const float speedX = swingSpeedX + spread(swingSpeedRandomnessX);
        const float speedY = swingSpeedY + spread(swingSpeedRandomnessY);
        const float maxAngleX = swingMaxAngleX + spread(swingMaxAngleRandomnessX);
        const float maxAngleY = swingMaxAngleY + spread(swingMaxAngleRandomnessY);
        const float heading = direction + spread(directionRandomness);
        trees.emplace_back(self->Child(i), speedX, speedY, maxAngleX, maxAngleY, heading);
    }
}

void TreeSwinger::OnFrame() {
    // The sway is for the eye and follows the clock alone: with nobody to
    // see it, the trees stand, and a display shows them swaying where they
    // would be.
    if (Engine::Application::IsHeadless()) {
        return;
    }
    const float t = Engine::Time::SinceStart();
    for (const SwingingTree& swinging : trees) {
        Engine::Transform* tree = swinging.tree.Get();
        if (!tree) {
            continue;
        }
        const float x = swinging.maxAngleX * std::sin(t * swinging.speedX);
        const float y = enableYAxisSwinging ? swinging.maxAngleY * std::sin(t * swinging.speedY)
                                            : swinging.direction;
        tree->SetRotation(Engine::QuaternionFromEuler(Engine::Vector3(x, y, 0.0f)));
    }
}
