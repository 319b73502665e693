#include "game/tutorial/BuildingsHide.h"

namespace Zembrin::Bramblewick::Tutorial::Hide {

void BuildingsViewsHideController::ApplyState(BuildingViewsHideState state) {
    _state = state;
}

}  // namespace Zembrin::Bramblewick::Tutorial::Hide
