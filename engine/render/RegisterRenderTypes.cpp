/*
 * Enters the material in the asset registry and the drawing components in the component registry,
 * each under the name that asset and scene files use.
 */
#include "engine/render/RegisterRenderTypes.h"

#include "engine/assets/Registration.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderComponents.h"

namespace Engine {

void RegisterRenderTypes() {
    Register<Material, Asset>("Material");
    Register<MeshVisual, Component>("MeshVisual");
    Register<Camera, Component>("Camera");
    Register<DirectionalLight, Component>("DirectionalLight");
    Register<ParticleBurst, Component>("ParticleBurst");
}

}  // namespace Engine
