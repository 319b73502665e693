#pragma once

#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/ui/Layout.h"
#include "engine/ui/UiMesh.h"

namespace Engine {

class Canvas;
class UiVisual;

// A run of the mesh drawn in one call: the screen's whole interface, or one
// world-space canvas with its placement in the world.
struct UiDrawList {
    bool world = false;
    Matrix4 model{1.0f};  // world canvases: canvas units to the world
    size_t first = 0;     // vertices
    size_t count = 0;
    // Screen lists under a mask: drawn only inside this, in screen pixels.
    bool clipped = false;
    Rect clip;
};

// Lays out every enabled canvas and gathers what its graphics draw into one
// mesh: all screen canvases in drawing order as a single list, then a list
// per world canvas. Its buffers are kept, so a steady frame allocates
// nothing.
class UiBatcher {
public:
    // `cameraRotation` turns the world canvases that face the camera.
    void Build(const Quaternion& cameraRotation = Quaternion(1, 0, 0, 0));

    const UiMesh& Mesh() const { return _mesh; }
    const std::vector<UiDrawList>& Lists() const { return _lists; }

private:
    struct Entry {
        int order;
        int sequence;
        UiVisual* graphic;
        const class TextShadow* shadow;  // drawn under it, if on
        Rect rect;
        float scale;
        float alpha;
        glm::mat3 turn;  // the transforms' own rotations and scales, in output units
        bool turned;
        bool clipped;
        Rect clip;  // output units
    };
    void Collect(const class SceneObject& object, const struct UiWalk& above, bool world,
                 const glm::mat3& turn, bool turned);

    UiMesh _mesh;
    std::vector<UiDrawList> _lists;
    std::vector<Entry> _entries;
};

}  // namespace Engine
