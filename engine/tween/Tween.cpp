// The tween handles and the tweener that advances every tween each frame;
// what each kind does stands in the files of its family (TweenValues,
// TweenTransforms, TweenPunchShake, TweenSequence).
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/Transform.h"
#include "engine/tween/TweenKinds.h"

namespace Engine {

using Detail::Begin;
using Detail::GotoTime;
using Detail::TweenCore;
using Detail::TweenKind;

namespace {
// The tweener in charge. The constructor puts itself here and the destructor hands the place back
// to the one before, so tweeners must be destroyed in the reverse of their order of making.
Tweener* g_manager = nullptr;

// hasTarget tells a tween that had a target and lost it from one that never had any, as `target`
// reads null for both. The transform is tested on its own, since SetTarget can point `target` at
// another object.
bool TargetGone(const TweenCore& core) {
    return (core.hasTarget && !core.target) ||
           (Detail::OpsOf(core.kind).movesTransform && !core.transform);
}

// Puts the target where progress `t` (0 to 1) of this tween puts it. A
// target that is gone is not touched, however the tween got here (completed
// by its handle, or driven by its sequence).
void Apply(TweenCore& core, float t) {
    if (TargetGone(core)) {
        return;
    }
    // Kinds get the raw progress beside the eased one, so that they can tell the real end from an
    // easing that reaches 1 early.
    Detail::OpsOf(core.kind).apply(core, core.transform.Get(), t, Evaluate(core.ease, t));
}
}  // namespace

namespace Detail {

const TweenKindOps& OpsOf(TweenKind kind) {
    // In the order of TweenKind.
    static const TweenKindOps* const kTable[] = {
        &kFloatOps,         &kVector3Ops,       &kColorOps,      &kMoveOps,
        &kLocalMoveOps,     &kScaleOps,         &kRotateOps,     &kLocalRotateOps,
        &kPunchPositionOps, &kPunchRotationOps, &kPunchScaleOps, &kShakePositionOps,
        &kShakeRotationOps, &kShakeScaleOps,    &kSequenceOps,   &kIntervalOps,
    };
    // Catches a kind added without an entry, but not two entries in the wrong order.
    static_assert(std::size(kTable) == static_cast<size_t>(TweenKind::Interval) + 1);
    return *kTable[static_cast<size_t>(kind)];
}

// Callers test `started` first, so the start is recorded once and repeats run from the same one.
// The flag is set even when the target is gone.
void Begin(TweenCore& core) {
    core.started = true;
    if (!TargetGone(core)) {
        OpsOf(core.kind).begin(core, core.transform.Get());
    }
}

// For a plain tween the value depends on `time` alone. A sequence also fires callbacks, so it
// needs the place it was last at, kept in sequenceTime.
void GotoTime(TweenCore& core, float time) {
    if (core.kind == TweenKind::Sequence) {
        const float d = core.duration;
        const float previous = core.sequenceTime;
        float local = time;
        // With d = 2 and 3 loops, time 5 is loop 2 at local 1. At time 6 or later, or with no
        // duration, the else branch picks the resting place.
        if (d > 0.0f && (core.loops < 0 || time < d * static_cast<float>(core.loops))) {
            const float loop = std::floor(time / d);
            local = time - loop * d;
            if (core.loopType == RepeatMode::PingPong && static_cast<int64_t>(loop) % 2 == 1) {
                local = d - local;
            } else if (local < previous) {
                // A new loop began: finish the old one's callbacks, start over.
                GotoSequence(core, previous, d);
                for (auto& item : core.items) {
                    if (item.tween) {
                        item.tween->completedOnce = false;
                    }
                }
                // -1 is also the value sequenceTime starts with, so a new loop is entered from
                // before time 0, just as the first one was.
                GotoSequence(core, -1.0f, local);
                core.sequenceTime = local;
                return;
            }
        } else {
            // An even number of ping-pong loops ends back at the beginning: 2 loops rest at 0, 3
            // loops at d.
            local = core.loopType == RepeatMode::PingPong && core.loops % 2 == 0 ? 0.0f : d;
        }
        GotoSequence(core, previous, local);
        core.sequenceTime = local;
        return;
    }
    // The divisions below need a duration above zero.
    if (core.duration <= 0.0f) {
        Apply(core, 1.0f);
        return;
    }
    const float full = core.FullDuration();
    float loop = std::floor(time / core.duration);
    float local = time - loop * core.duration;
    // At the very end floor would already name the next loop: duration 2, 3 loops and time 6 give
    // loop 3 at local 0, which is the start. Holding it to loop 2 at local 2 gives t = 1. For 2
    // ping-pong loops the last index is 1, which the flip below turns into t = 0.
    if (core.loops >= 0 && time >= full) {
        loop = static_cast<float>(core.loops - 1);
        local = core.duration;
    }
    float t = local / core.duration;
    if (core.loopType == RepeatMode::PingPong && static_cast<int64_t>(loop) % 2 == 1) {
        t = 1.0f - t;
    }
    Apply(core, t);
}

TweenCore* MakeTween(TweenKind kind, Transform* target, float duration) {
    // Tested before Acquire, so that a refused tween takes no core from the pool.
    if (!target && OpsOf(kind).movesTransform) {
        throw BadArgument("A transform tween needs a transform");
    }
    TweenCore* core = Tweener::Require().Acquire(kind, duration);
    core->transform = target;
    if (target) {
        core->target = target;
        core->hasTarget = true;
    }
    return core;
}

// Infinity for an endless tween, so a caller that needs a finite time has to look at `loops`
// first.
float TweenCore::FullDuration() const {
    if (loops < 0) {
        return INFINITY;
    }
    return duration * static_cast<float>(std::max(loops, 1));
}

}  // namespace Detail

// --- Handles ------------------------------------------------------------------

TweenCore* Tween::Live() const {
    // Finish raises the generation and Acquire keeps it, so a handle made at generation 4 no
    // longer matches once its core has moved on to 5, even when that core is active again for
    // another tween.
    return _core && _core->active && _core->generation == _generation ? _core : nullptr;
}

Tween& Tween::Easing(Ease ease) {
    if (auto* c = Live()) {
        c->ease = ease;
    }
    return *this;
}

// Advance subtracts the delay from the elapsed time on each step, so changing it on a running
// tween also shifts where that tween stands.
Tween& Tween::SetDelay(float seconds) {
    if (auto* c = Live()) {
        c->delay = std::max(seconds, 0.0f);
    }
    return *this;
}

Tween& Tween::Repeat(int32_t loops, RepeatMode type) {
    if (auto* c = Live()) {
        // Any negative count becomes -1, endless, and 0 becomes 1.
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::WhenDone(std::function<void()> callback) {
    if (auto* c = Live()) {
        c->whenDone = std::move(callback);
    }
    return *this;
}

Tween& Tween::EachFrame(std::function<void()> callback) {
    if (auto* c = Live()) {
        c->eachFrame = std::move(callback);
    }
    return *this;
}

// Leaves `transform` as it was, so a transform tween is still found by its transform as well as by
// the new target. It also ends when the new target is destroyed; null removes that tie.
Tween& Tween::SetTarget(Object* target) {
    if (auto* c = Live()) {
        c->target = target;
        c->hasTarget = target != nullptr;
    }
    return *this;
}

bool Tween::IsActive() const {
    return Live() != nullptr;
}
bool Tween::IsPlaying() const {
    auto* c = Live();
    return c && c->playing;
}
// Elapsed time stands still while paused, a remaining delay included, so Play goes on from the
// same place.
void Tween::Pause() {
    if (auto* c = Live()) {
        c->playing = false;
    }
}
void Tween::Play() {
    if (auto* c = Live()) {
        c->playing = true;
    }
}
// A tween inside a sequence ignores this; it ends with its sequence, which clears inSequence
// before finishing it.
void Tween::Kill(bool complete) {
    if (auto* c = Live(); c && !c->inSequence) {
        Tweener::Require().Finish(c, complete);
    }
}
float Tween::Duration(bool includeLoops) const {
    auto* c = Live();
    if (!c) {
        return 0.0f;
    }
    return includeLoops ? c->FullDuration() : c->duration;
}

// The same test as Live: a tween that has already ended does not suspend the flow, as nothing
// would wake it later.
bool Tween::Awaiter::await_ready() const noexcept {
    return !(core && core->active && core->generation == generation);
}
// The pointer leads into the awaiter, which stays in place while the flow is suspended. Finish
// writes through it just before resuming.
void Tween::Awaiter::Wait(std::coroutine_handle<> flow) {
    core->waiters.push_back({flow, &targetGone});
}
void Tween::Awaiter::Withdraw(void* context, std::coroutine_handle<> flow) {
    auto& waiters = static_cast<Awaiter*>(context)->core->waiters;
    // Must come before the resume: an entry left behind would have Finish resume the flow again
    // and write to an awaiter that no longer exists.
    std::erase_if(waiters, [flow](const Detail::TweenWait& w) { return w.flow == flow; });
    flow.resume();
}

// --- The manager ------------------------------------------------------------------

Tweener::Tweener() : _previous(g_manager) {
    g_manager = this;
    // A pool made up front, so that the game's tweens come and go in play
    // without allocating.
    constexpr size_t kPool = 128;
    _all.reserve(kPool);
    _free.reserve(kPool);
    _active.reserve(kPool);
    _killing.reserve(kPool);
    for (size_t i = 0; i < kPool; ++i) {
        _all.push_back(std::make_unique<TweenCore>());
        _free.push_back(_all.back().get());
    }
}

Tweener::~Tweener() {
    // Done while this is still the current manager, so that flows woken by the kills can still
    // call Require.
    KillAll(false);
    g_manager = _previous;
}

Tweener* Tweener::Current() noexcept {
    return g_manager;
}

Tweener& Tweener::Require() {
    if (!g_manager) {
        throw InvalidOperation("No tween manager is running");
    }
    return *g_manager;
}

TweenCore* Tweener::Acquire(TweenKind kind, float duration) {
    TweenCore* core = nullptr;
    if (_free.empty()) {
        // The list owns its cores through pointers, so growing it does not move a core that
        // handles point to.
        _all.push_back(std::make_unique<TweenCore>());
        core = _all.back().get();
    } else {
        core = _free.back();
        _free.pop_back();
    }
    // The generation has to outlive the reset below; starting again from 0 could make an old
    // handle match the new tween.
    const uint32_t generation = core->generation;
    auto waiters = std::move(core->waiters);
    auto items = std::move(core->items);
    *core = TweenCore{};
    core->generation = generation;
    core->waiters = std::move(waiters);  // keeps its capacity
    core->waiters.clear();
    core->items = std::move(items);
    core->items.clear();
    core->kind = kind;
    core->duration = std::max(duration, 0.0f);
    core->active = true;
    _active.push_back(core);
    return core;
}

// Ends a tween in a fixed order: jump to the end if completing, mark it inactive, finish its
// children, drop its callbacks, run whenDone, wake the waiters, and last give the core back. A
// second call on an ended core returns at once.
void Tweener::Finish(TweenCore* core, bool complete, bool targetGone) {
    if (!core->active) {
        return;
    }
    if (complete) {
        // A tween completed during its delay has not recorded its start yet.
        if (!core->started) {
            Begin(*core);
        }
        const float end = core->loops < 0 ? core->duration : core->FullDuration();
        GotoTime(*core, end);
        if (core->kind == TweenKind::Sequence) {
            // Children and callbacks not reached yet run to their ends.
            for (auto& item : core->items) {
                if (item.tween && !item.tween->completedOnce) {
                    item.tween->completedOnce = true;
                    if (item.tween->whenDone) {
                        item.tween->whenDone();
                    }
                }
            }
        }
    }
    // Set before any of the code below calls out, so that a callback killing this same tween
    // through its handle does nothing.
    core->active = false;
    ++core->generation;
    for (auto& item : core->items) {
        if (item.tween) {
            item.tween->inSequence = false;
            Finish(item.tween, false);
        }
    }
    // Moved to a local so that the core's functions can be cleared first. Clearing them lets go of
    // what they captured now, not when the core is next used.
    std::function<void()> whenDone = complete ? std::move(core->whenDone) : nullptr;
    core->whenDone = nullptr;
    core->eachFrame = nullptr;
    core->getFloat = nullptr;
    core->setFloat = nullptr;
    core->getVector = nullptr;
    core->setVector = nullptr;
    core->getColor = nullptr;
    core->setColor = nullptr;
    // Step walks _active by index, and an erase would shift the tweens it has yet to reach. It
    // sweeps out the ended ones afterwards.
    if (!_updating) {
        _active.erase(std::remove(_active.begin(), _active.end(), core), _active.end());
    }
    if (whenDone) {
        // A throwing callback is logged here, so the waiters are still woken and the core still
        // returns to the pool.
        try {
            whenDone();
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
    // One by one from the core's own list, so that a waiter cancelled by
    // another meanwhile is off it; only then may the core be made anew.
    while (!core->waiters.empty()) {
        Detail::TweenWait wait = core->waiters.front();
        core->waiters.erase(core->waiters.begin());
        *wait.targetGone = targetGone;
        wait.flow.resume();
    }
    // During an update Step's sweep returns the core; adding it here as well would put it in _free
    // twice.
    if (!_updating) {
        _free.push_back(core);
    }
}

void Tweener::Advance(TweenCore& core, float deltaTime) {
    // Comes before the pause test, so a paused tween also ends when its target goes.
    if (TargetGone(core)) {
        Finish(&core, false, true);  // quietly: its target went away
        return;
    }
    if (!core.playing) {
        return;
    }
    core.elapsed += deltaTime;
    if (core.elapsed < core.delay) {
        return;
    }
    if (!core.started) {
        Begin(core);
    }
    // Frames of 0.1 s add up to a hair under 1 s: within a microsecond is there.
    constexpr double kSlack = 1e-6;
    // What a frame runs past the delay is kept: with a delay of 0.5 and 0.6 elapsed, the tween
    // stands at 0.1.
    double time = core.elapsed - core.delay;
    const bool finished = core.loops >= 0 && time + kSlack >= core.FullDuration();
    if (finished) {
        time = core.FullDuration();
    }
    GotoTime(core, static_cast<float>(time));
    if (core.eachFrame) {
        core.eachFrame();
    }
    // eachFrame may have killed the tween.
    if (core.active && finished) {
        Finish(&core, true);
    }
}

void Tweener::Step(float deltaTime) {
    _updating = true;
    // Tweens made during this update begin next frame.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore* core = _active[i];
        if (core->active && !core->inSequence) {
            try {
                Advance(*core, deltaTime);
            } catch (const std::exception& e) {
                Log::Exception(e);
                // An exception ends the tween that threw it; the others still get their step.
                Finish(core, false);
            }
        }
    }
    _updating = false;
    // Finished ones go back to the pool.
    size_t kept = 0;
    // Closes the gaps in place and keeps the order. Cores are freed only here, so one that ended
    // during the pass cannot be handed out again while its old entry is still listed.
    for (TweenCore* core : _active) {
        if (core->active) {
            _active[kept++] = core;
        } else {
            _free.push_back(core);
        }
    }
    _active.resize(kept);
}

// A sequence counts as one, whatever it holds, and tweens that ended but await the sweep are left
// out.
size_t Tweener::ActiveCount() const {
    return static_cast<size_t>(std::count_if(
        _active.begin(), _active.end(), [](TweenCore* c) { return c->active && !c->inSequence; }));
}

int Tweener::Kill(const Object* target, bool complete) {
    // The list is borrowed, keeping its size between kills; a kill from a
    // completion callback nests with a list of its own.
    std::vector<TweenCore*> matching = std::move(_killing);
    matching.clear();
    // Gathered first, since Finish can erase from _active and run callbacks that change it.
    for (TweenCore* core : _active) {
        if (core->active && !core->inSequence &&
            (core->target.Get() == target ||
             static_cast<const Object*>(core->transform.Get()) == target)) {
            matching.push_back(core);
        }
    }
    for (TweenCore* core : matching) {
        Finish(core, complete);
    }
    const int killed = static_cast<int>(matching.size());
    matching.clear();
    _killing = std::move(matching);
    return killed;
}

int Tweener::KillAll(bool complete) {
    int killed = 0;
    while (true) {
        // Searches from the front each time, as Finish may have changed the list and left the
        // iterator invalid.
        auto it = std::find_if(_active.begin(), _active.end(),
                               [](TweenCore* c) { return c->active && !c->inSequence; });
        if (it == _active.end()) {
            break;
        }
        Finish(*it, complete);
        ++killed;
        if (_updating) {
            break;
        }
    }
    return killed;
}

namespace Tweens {

// Throws when no tweener is running; code that may run during shutdown can test Tweener::Current
// instead.
int Kill(const Object* target, bool complete) {
    return Tweener::Require().Kill(target, complete);
}

}  // namespace Tweens

}  // namespace Engine
