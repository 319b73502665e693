#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class UiBatcher;

struct RenderStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int instances = 0;
};

// Draws every enabled MeshVisual through the main camera with OpenGL 3.3
// core. Equal meshes with equal materials go out as one instanced call.
// Needs a current GL context for its whole life.
class GlRenderer {
public:
    GlRenderer();  // throws Engine::Exception when a shader does not build
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The island and the interface as `ui` gathered it this frame.
    void Render(int width, int height, const UiBatcher& ui);
    // The pixels of the frame just drawn, RGBA, top row first.
    std::vector<uint8_t> ReadPixels(int width, int height) const;

    const RenderStats& Stats() const { return _stats; }
    // Off: one draw call per renderer, to measure what instancing saves.
    void SetInstancing(bool on) { _instancing = on; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    RenderStats _stats;
    bool _instancing = true;
};

// Writes RGBA pixels (top row first) as a PNG; throws naming the path.
void WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace Engine
