#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "game/buildings/Buildings.h"

namespace Zembrin::Bramblewick::Island {

// One bridge to a part of the island, shut behind a barrier with a sign
// until the home reaches the bridge's level. While the tutorial holds it
// (IsTutorialBridge), only the tutorial opens it.
class BridgeController : public Engine::Component {
public:
    Engine::Ref<Engine::Text> signLabel;
    int32_t lvlIndex = 1;                  // the home level that opens it
    Engine::Ref<Engine::SceneObject> box;  // the barrier; it carves the way shut
    bool IsTutorialBridge = false;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("signLabel", self.signLabel);
        v.Field("lvlIndex", self.lvlIndex);
        v.Field("box", self.box);
        v.Field("_userCarrier", self._userCarrier);
    }

    // The home's level changed: opens the bridge once the level is reached,
    // unless the tutorial holds it or it is open already.
    void LevelChanged();
    // Takes the barrier away, shrinks the sign away and stops listening to
    // the home; the tutorial calls it whatever the level.
    void OpenBridge();

protected:
    void OnStart() override;

private:
    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    std::shared_ptr<Content::Buildings::HomeBuilding> _homeBuilding;
    // Ends when the bridge opens or is destroyed, whichever comes first.
    Engine::Connection _homeLevel;
    Engine::Tween _signShrink;
};

}  // namespace Zembrin::Bramblewick::Island
