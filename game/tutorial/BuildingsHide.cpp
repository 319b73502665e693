/*
 * Turns one bit set into a visibility call for each building view. With JuiceExchange and Home set
 * the state is 5: 5 & 1 and 5 & 4 show those two, while 5 & 2 is 0 and hides every minion view.
 * References that are empty are skipped.
 */
#include "game/tutorial/BuildingsHide.h"

namespace Zembrin::Bramblewick::Tutorial::Hide {

void BuildingsViewsHideController::ApplyState(BuildingViewsHideState state) {
    _state = state;
    // Hiding is immediate and showing animated, each view's own way.
    if (auto* juice = _juiceView.Get()) {
        juice->SetVisibility(Shows(state, BuildingViewsHideState::JuiceExchange));
    }
    for (const auto& view : _minionViews) {
        if (auto* minion = view.Get()) {
            minion->SetVisibility(Shows(state, BuildingViewsHideState::Minion));
        }
    }
    if (auto* home = _homeView.Get()) {
        home->SetVisibility(Shows(state, BuildingViewsHideState::Home));
    }
}

}  // namespace Zembrin::Bramblewick::Tutorial::Hide
