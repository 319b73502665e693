/*
 * Compares each profile snapshot with the one before it and feeds two separate timers, one for
 * coins left unspent and one for harvesting that changes nothing. The first to reach its limit
 * writes the reason text. That text is itself the tripped state, and nothing here clears it, so
 * the verdict is final.
 */
#include "app/bramblewick/SoftLockWatch.h"

#include <fmt/core.h>

namespace Bramblewick::Autoplay {

bool SoftLockWatch::Step(const Snapshot& now, bool harvesting) {
    if (Tripped()) {
        return true;
    }
    // The first snapshot is only a baseline; compared with the empty default it could pass for a
    // purchase.
    if (!_started) {
        _started = true;
        _last = now;
        _lastTime = now.seconds;
        return false;
    }
    const double delta = now.seconds - _lastTime;
    _lastTime = now.seconds;
    const bool bought = now.stats != _last.stats || now.buildings != _last.buildings ||
                        now.outfits != _last.outfits;
    const bool stepped =
        now.tutorialStep != _last.tutorialStep || now.tutorialDone != _last.tutorialDone;
    const bool backpackChanged = now.backpack != _last.backpack;
    _last = now;  // the same lists again: no allocation
    if (!now.cheapestOnSale) {
        // Everything is bought: nothing left to be stuck on.
        _affordableSince.reset();
        _harvested = 0.0;
        return false;
    }

    // Coins equal to the price count as affordable. Dropping below it restarts the wait from
    // nothing.
    if (bought || stepped || now.coins < *now.cheapestOnSale) {
        _affordableSince.reset();
    } else if (!_affordableSince) {
        _affordableSince = now.seconds;
    }
    if (backpackChanged) {
        _harvested = 0.0;
    } else if (harvesting) {
        // Frames without harvesting keep the sum; only a changed backpack or an empty sale list
        // clears it.
        _harvested += delta;
    }

    // The small tolerance lets a sum of rounded frame times that ends just under the limit still
    // count.
    if (_affordableSince && now.seconds - *_affordableSince + 1e-9 >= _limits.idle) {
        _why = fmt::format(
            "nothing bought and no tutorial step for {:.0f} s although the {} coins pay for "
            "something on sale at {}",
            now.seconds - *_affordableSince, now.coins, *now.cheapestOnSale);
    } else if (_harvested + 1e-9 >= _limits.backpack) {
        _why = fmt::format("the backpack stayed at {} for {:.0f} s while the bot meant to harvest",
                           now.backpack, _harvested);
    }
    return Tripped();
}

}  // namespace Bramblewick::Autoplay
