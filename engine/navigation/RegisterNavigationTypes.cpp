/*
 * Enters five navigation types in the registry, each under its own class name: the bake with Asset
 * as its base, the other four with Component.
 */
#include "engine/navigation/RegisterNavigationTypes.h"

#include "engine/assets/Registration.h"
#include "engine/navigation/Navigation.h"

namespace Engine {

void RegisterNavigationTypes() {
    Register<NavigationBake, Asset>("NavigationBake");
    Register<NavigationSurface, Component>("NavigationSurface");
    Register<NavigationGeometry, Component>("NavigationGeometry");
    Register<NavigationObstacle, Component>("NavigationObstacle");
    Register<NavigationAgent, Component>("NavigationAgent");
}

}  // namespace Engine
