// Sequences: tweens and callbacks laid out on one timeline, played as one
// tween.
#include <algorithm>

#include "engine/tween/TweenKinds.h"

namespace Engine {

namespace Detail {

namespace {
void Nothing(TweenCore&, Transform*) {}
void NothingAt(TweenCore&, Transform*, float, float) {}
}  // namespace

// A sequence moves nothing itself: its children do, from GotoSequence.
const TweenKindOps kSequenceOps{Nothing, NothingAt, false};
const TweenKindOps kIntervalOps{Nothing, NothingAt, false};

// Gives each child its own local time, now less the item's start. Items are sorted, so of two
// started children setting one property the later writes last.
void GotoSequence(TweenCore& seq, float previous, float now) {
    // Callbacks whose time was crossed going forwards, in time order.
    for (auto& item : seq.items) {
        if (item.tween) {
            TweenCore& child = *item.tween;
            const float local = now - item.at;
            // Only a child that has not started is skipped; a started one gets local time 0 when
            // time runs back before it, and so returns to its beginning.
            if (local < 0.0f && !child.started) {
                continue;
            }
            if (!child.started) {
                Begin(child);
            }
            const float full = child.FullDuration();
            GotoTime(child, std::clamp(local, 0.0f, full));
            if (child.eachFrame) {
                child.eachFrame();
            }
            // Local time stays past the end on later calls; the flag keeps whenDone to one run.
            if (local >= full && !child.completedOnce) {
                child.completedOnce = true;
                if (child.whenDone) {
                    child.whenDone();
                }
            }
        } else if (item.callback && previous < item.at && item.at <= now) {
            // The step excludes previous and includes now: a callback at 1.0 runs from 0.9 to 1.0,
            // not again from 1.0 to 1.1.
            item.callback();
        }
    }
}

}  // namespace Detail

using Detail::TweenCore;
using Detail::TweenKind;

// Folds the child's delay into the item's time: at 2 with delay 0.5 and full duration 1, it starts
// at 2.5 and ends at 3.5.
void Sequence::Add(float at, Tween tween, bool append) {
    TweenCore* seq = Live();
    TweenCore* child = tween.Live();
    // A tween belongs to one sequence at most, and a sequence cannot hold itself.
    if (!seq || !child || child == seq || child->inSequence) {
        return;
    }
    child->inSequence = true;
    const float start = at + child->delay;
    seq->items.push_back({at, child, nullptr});
    const float end = start + (child->loops < 0 ? child->duration : child->FullDuration());
    if (child->loops < 0) {
        child->loops = 1;  // an endless tween inside a sequence plays once
    }
    child->delay = 0.0f;
    // The new item is still last, as sorting comes below.
    seq->items.back().at = start;
    if (append) {
        seq->lastAppendStart = start;
        seq->lastAppendEnd = end;
    }
    seq->duration = std::max(seq->duration, end);
    // Stable, so items at equal times keep the order they were added in.
    std::stable_sort(seq->items.begin(), seq->items.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
}

Sequence& Sequence::Append(Tween tween) {
    if (auto* seq = Live()) {
        Add(seq->lastAppendEnd, tween, true);
    }
    return *this;
}
Sequence& Sequence::Insert(float at, Tween tween) {
    Add(at, tween, false);
    return *this;
}
// Starts with the last appended tween; the next Append then waits for the longer of them.
Sequence& Sequence::Join(Tween tween) {
    if (auto* seq = Live()) {
        Add(seq->lastAppendStart, tween, false);
        auto* child = tween.Live();
        if (child) {
            seq->lastAppendEnd =
                std::max(seq->lastAppendEnd, seq->lastAppendStart + child->FullDuration());
        }
    }
    return *this;
}
Sequence& Sequence::AppendWait(float seconds) {
    if (auto* seq = Live()) {
        // A Join after the wait starts where the wait begins.
        seq->lastAppendStart = seq->lastAppendEnd;
        seq->lastAppendEnd += std::max(seconds, 0.0f);
        seq->duration = std::max(seq->duration, seq->lastAppendEnd);
    }
    return *this;
}
// The append end stays put, so the next Append starts at the callback's own time.
Sequence& Sequence::AppendCall(std::function<void()> callback) {
    if (auto* seq = Live()) {
        return InsertCall(seq->lastAppendEnd, std::move(callback));
    }
    return *this;
}
Sequence& Sequence::InsertCall(float at, std::function<void()> callback) {
    if (auto* seq = Live()) {
        seq->items.push_back({at, nullptr, std::move(callback)});
        seq->duration = std::max(seq->duration, at);
        std::stable_sort(seq->items.begin(), seq->items.end(),
                         [](const auto& a, const auto& b) { return a.at < b.at; });
    }
    return *this;
}

namespace Tweens {

Sequence NewSequence() {
    TweenCore* core = Tweener::Require().Acquire(TweenKind::Sequence, 0.0f);
    core->ease = Ease::Linear;
    return Sequence::Wrap(core);
}

}  // namespace Tweens

}  // namespace Engine
