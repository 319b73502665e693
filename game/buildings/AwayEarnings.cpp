/*
 * Works out the juice earned while the player was away and pays it out once. CountTimeAway passes
 * the stored moment of leaving to CreditAway, with the rate that JuicePerMinute sums up, and the
 * result waits in _offer until TakeOffer deposits it. AwayEarningsState carries the moment and the
 * offer to and from the save.
 */
#include "game/buildings/AwayEarnings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/FieldLoader.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "game/buildings/Buildings.h"

namespace Zembrin::Bramblewick::Users::AwayEarnings {

using Tessel::Economics::Transaction;
using Tessel::Economics::TransactionKind;

AwayOffer CreditAway(AwayOffer offer, double leftAt, double now, float juicePerMinute,
                     uint32_t maxMinutes) {
    // Written as negated comparisons so that a NaN, which compares false with everything, also
    // adds nothing. The last test keeps the unsigned subtraction below from wrapping round.
    if (!(leftAt > 0.0) || !(now > leftAt) || !(juicePerMinute > 0.0f) ||
        offer.minutes >= maxMinutes) {
        return offer;
    }
    // With 100 of 120 minutes already on offer, 550 seconds away give min(9, 20) = 9 minutes; at
    // 2.5 a minute that is 22 juice. The odd seconds and the half juice are dropped.
    const double minutes =
        std::min(std::floor((now - leftAt) / 60.0), double(maxMinutes - offer.minutes));
    const double juice = std::floor(minutes * double(juicePerMinute));
    offer.minutes += static_cast<uint32_t>(minutes);
    // Summed as double and capped at the largest uint32_t, since converting a larger value would
    // be undefined.
    offer.juice = static_cast<uint32_t>(std::min(double(offer.juice) + juice, 4294967295.0));
    return offer;
}

void AwayEarningsComponentCreator::CheckFields(Engine::FieldCheck& check) const {
    if (!_juice) {
        check.Problem("_juice", "names no currency: the minions' juice would go nowhere");
    }
    if (_maxAwayMinutes == 0) {
        check.Problem("_maxAwayMinutes", "is 0: the minions would never bring anything");
    }
}

std::shared_ptr<IContent> AwayEarningsComponentCreator::CreateConcreteInstance() {
    return std::make_shared<AwayEarningsComponent>();
}

float AwayEarningsComponent::JuicePerMinute() const {
    const auto user = GetUser();
    if (!user) {
        return 0.0f;
    }
    float rate = 0.0f;
    const auto buildings = user->GetComponent<Buildings::BuildingsComponent>();
    for (const auto& building : buildings->MinionBuildings()) {
        if (building->IsBuilt()) {
            rate += building->CurrentLevelData().AwayJuicePerMinute();
        }
    }
    return rate;
}

const AwayOffer& AwayEarningsComponent::CountTimeAway(double now) {
    if (_leftAt == 0.0) {
        return _offer;
    }
    const auto user = GetUser();
    using Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
    // During the tutorial nothing is credited, but the moment is still forgotten below, so that
    // time is not paid later either.
    if (user && user->GetComponent<TutorialComponent>()->IsFinished().Value()) {
        _offer =
            CreditAway(_offer, _leftAt, now, JuicePerMinute(), SpecificModel()->MaxAwayMinutes());
    }
    _leftAt = 0.0;
    NoteProgress();  // forgotten on disk too, with the offer it made
    return _offer;
}

AwayOffer AwayEarningsComponent::TakeOffer() {
    // The offer is emptied before the deposit, so a call back into here while it is processed
    // finds nothing to take.
    const AwayOffer taken = std::exchange(_offer, {});
    if (taken.juice > 0) {
        GetUser()->GetComponent<Tessel::Backbone::Users::Components::EconomicComponent>()->Process(
            Transaction(TransactionKind::Deposit, SpecificModel()->Juice(), taken.juice));
    }
    // An offer can hold minutes without juice: 5 minutes at 0.1 round down to 0. There is then
    // nothing to deposit, but the emptied offer is still noted.
    if (taken != AwayOffer{}) {
        NoteProgress();  // paid once: the balance and the empty offer go in one write
    }
    return taken;
}

void AwayEarningsState::Copy(const AwayEarningsComponent& c) {
    LeftAt = c._leftAt;
    OfferedJuice = c._offer.juice;
    OfferedMinutes = c._offer.minutes;
}

AwayEarningsComponent& AwayEarningsState::Paste(AwayEarningsComponent& c, ContentTable*) const {
    // A moment that is no time at all is taken as not known.
    c._leftAt = std::isfinite(LeftAt) && LeftAt > 0.0 ? LeftAt : 0.0;
    // Taken as saved, even past the present limit; CreditAway then adds nothing more to it.
    c._offer = {OfferedJuice, OfferedMinutes};
    return c;
}

}  // namespace Zembrin::Bramblewick::Users::AwayEarnings
