#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/render/Material.h"

namespace Engine {

class Mesh;

// Draws one of the procedural shapes with a material.
class MeshVisual : public Component {
public:
    std::string mesh = "Box";
    Material* material = nullptr;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("mesh", self.mesh);
        v.Field("material", self.material);
    }

    const Mesh* GetMesh() const;
    // The material drawn: this renderer's own instance if it made one.
    Material* BaseMaterial() const { return material ? material : Material::Default(); }
    Material* DrawnMaterial() const { return _instance ? _instance.get() : BaseMaterial(); }
    // This renderer's own copy of its material, made on first request, so
    // that changing it changes only this renderer.
    Material* OwnMaterial();

    static const std::vector<MeshVisual*>& All();
    // Changes whenever a renderer joins or leaves All(), so that drawing can
    // keep what it gathered from them until then.
    static uint64_t ListVersion();

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    static void CloseHoles();

    std::unique_ptr<Material> _instance;
    mutable const Mesh* _mesh = nullptr;
    mutable std::string _meshName;
    int64_t _place = -1;  // in All(), while it is there
};

// A perspective camera; the one enabled last draws the frame, so a scene
// opened over another (the island behind the fading loading screen) is seen
// through its own camera from its first frame.
class Camera : public Component {
public:
    float fieldOfView = 50.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 200.0f;
    Color background{0.45f, 0.75f, 0.95f, 1.0f};

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("fieldOfView", self.fieldOfView);
        v.Field("nearPlane", self.nearPlane);
        v.Field("farPlane", self.farPlane);
        v.Field("background", self.background);
    }

    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix(float aspect) const;

    static Camera* Current();

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};

// Sunlight from the direction the object faces, plus ambient light.
class DirectionalLight : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.45f, 0.5f, 0.6f, 1.0f};

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("color", self.color);
        v.Field("intensity", self.intensity);
        v.Field("ambient", self.ambient);
    }

    static DirectionalLight* Current();

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};

}  // namespace Engine
