/*
 * Ties the backbone's asset and component classes to the names that asset files use for them. Each
 * call gives the concrete class, the engine base it is handled as, and its name.
 */
#include "framework/backbone/RegisterBackboneTypes.h"

#include "engine/assets/Registration.h"
#include "framework/backbone/AssetEvents.h"
#include "framework/backbone/Providers.h"
#include "framework/backbone/TransformsSyncer.h"
#include "framework/backbone/Users.h"

namespace Zembrin::Tessel::Backbone {

void RegisterBackboneTypes() {
    // The string is separate from the class name: renaming the class must leave it alone, or files
    // using the old name no longer match.
    Engine::Register<BoolProvider, Engine::Asset>("BoolProvider");
    Engine::Register<FloatProvider, Engine::Asset>("FloatProvider");
    Engine::Register<CameraProvider, Engine::Asset>("CameraProvider");
    Engine::Register<TransformProvider, Engine::Asset>("TransformProvider");
    Engine::Register<SceneObjectProvider, Engine::Asset>("SceneObjectProvider");
    Engine::Register<AudioListenerProvider, Engine::Asset>("AudioListenerProvider");
    Engine::Register<CameraAssigner, Engine::Component>("CameraAssigner");
    Engine::Register<TransformAssigner, Engine::Component>("TransformAssigner");
    Engine::Register<SceneObjectAssigner, Engine::Component>("SceneObjectAssigner");
    Engine::Register<AudioListenerAssigner, Engine::Component>("AudioListenerAssigner");
    Engine::Register<AssetEvent, Engine::Asset>("AssetEvent");
    Engine::Register<AssetEventListener, Engine::Component>("AssetEventListener");
    // Its base TransformsSyncer is abstract, so only this concrete kind is registered.
    Engine::Register<TransformSyncerForAssetTransform, Engine::Component>(
        "TransformSyncerForAssetTransform");

    using namespace Users;
    // User itself has no entry, since UserCreator makes it in CreateConcreteInstance.
    Engine::Register<UserCarrier, Engine::Asset>("UserCarrier");
    Engine::Register<UserCreator, Engine::Asset>("UserCreator");
    Engine::Register<UserManager, Engine::Component>("UserManager");
}

}  // namespace Zembrin::Tessel::Backbone
