#pragma once

#include <vector>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/Transform.h"

// One tree of a swinger and its own share of the wind.
struct SwingingTree {
    Engine::Ref<Engine::Transform> tree;
    float speedX = 0.0f;
    float speedY = 0.0f;
    float maxAngleX = 0.0f;
    float maxAngleY = 0.0f;
    float direction = 0.0f;

    SwingingTree(Engine::Transform* tree, float speedX, float speedY, float maxAngleX,
                 float maxAngleY, float direction)
        : tree(tree),
          speedX(speedX),
          speedY(speedY),
          maxAngleX(maxAngleX),
          maxAngleY(maxAngleY),
          direction(direction) {}
};

// Sways the trees under it (its direct children) in the wind, each a little
// differently.
class TreeSwinger : public Engine::Component {
public:
    // Speed settings, in radians per second.
    float swingSpeedX = 1.0f;            // How fast do the trees swing in the X axis
    float swingSpeedRandomnessX = 0.0f;  // The difference in swing speed of each tree in the X axis
    float swingSpeedY = 1.0f;            // How fast do the trees swing in the Y axis
    float swingSpeedRandomnessY = 0.0f;  // The difference in swing speed of each tree in the Y axis
    // Angle settings, in degrees.
    float swingMaxAngleX = 3.0f;  // How far do the trees swing in the X axis
    float swingMaxAngleRandomnessX =
        0.0f;                     // The difference in how far does each trees swing in the X axis
    float swingMaxAngleY = 0.0f;  // How far do the trees swing in the Y axis
    float swingMaxAngleRandomnessY =
        0.0f;  // The difference in how far does each trees swing in the Y axis
    // Direction settings, in degrees from the x axis.
    float direction = 0.0f;            // the wind direction
    float directionRandomness = 0.0f;  // the wind direction's spread per tree
    bool enableYAxisSwinging = false;  // sway about the vertical axis instead of facing the wind
    std::vector<SwingingTree> trees;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("swingSpeedX", self.swingSpeedX);
        v.Field("swingSpeedRandomnessX", self.swingSpeedRandomnessX);
        v.Field("swingSpeedY", self.swingSpeedY);
        v.Field("swingSpeedRandomnessY", self.swingSpeedRandomnessY);
        v.Field("swingMaxAngleX", self.swingMaxAngleX);
        v.Field("swingMaxAngleRandomnessX", self.swingMaxAngleRandomnessX);
        v.Field("swingMaxAngleY", self.swingMaxAngleY);
        v.Field("swingMaxAngleRandomnessY", self.swingMaxAngleRandomnessY);
        v.Field("direction", self.direction);
        v.Field("directionRandomness", self.directionRandomness);
        v.Field("enableYAxisSwinging", self.enableYAxisSwinging);
    }

protected:
    void OnStart() override;
    void OnFrame() override;
};
