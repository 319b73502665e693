/*
 * Makes the globally scoped AnalyticsHelper known to the engine by name, as a kind of component.
 */
#include "game/analytics/RegisterAnalyticsTypes.h"

#include "engine/assets/Registration.h"
#include "game/analytics/AnalyticsHelper.h"

namespace Zembrin::Bramblewick {

void RegisterAnalyticsTypes() {
    Engine::Register<::AnalyticsHelper, Engine::Component>("AnalyticsHelper");
}

}  // namespace Zembrin::Bramblewick
