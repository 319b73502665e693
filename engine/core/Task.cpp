/*
 * Parks suspended flows by delay, next frame or condition, and resumes them on the thread that
 * calls ResumeDue. A flow enters through an Add method and leaves by being resumed, withdrawn or
 * cancelled. Resumed code can add or withdraw waits in turn, so the frame and condition walks work
 * on lists swapped aside. Live schedulers form a stack through g_current.
 */
#include "engine/core/Task.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace Detail {

// The pointer must not be null. Rethrowing it is how the type is learned.
void ReportUnobservedFailure(const std::exception_ptr& failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const FlowCancelled&) {
        // A flow cut short by shutdown or by its source going away: not a fault.
    } catch (const std::exception& e) {
        Log::Error("Unobserved task failure: " + ExceptionText(e));
    } catch (...) {
        Log::Error("Unobserved task failure: unknown exception");
    }
}

double DelayAwaiter::DueAfter(int32_t milliseconds) {
    return Time::SinceStartPrecise() + milliseconds / 1000.0;
}

}  // namespace Detail

namespace {
Scheduler* g_current = nullptr;
}

// Each scheduler restores the one it found, so they must be destroyed in reverse order of
// creation.
Scheduler::Scheduler() : _previous(g_current) {
    g_current = this;
}

Scheduler::~Scheduler() {
    // Runs while this is still current, because woken flows that wait again look up the scheduler
    // through Require.
    CancelAll();
    g_current = _previous;
}

Scheduler* Scheduler::Current() noexcept {
    return g_current;
}

Scheduler& Scheduler::Require() {
    if (!g_current) {
        throw InvalidOperation("No scheduler is running");
    }
    return *g_current;
}

// Inverted on purpose: the standard heap calls keep the largest element in front, and here that
// must be the earliest due, with ties going to the one added first.
bool Scheduler::Later(const DelayWait& a, const DelayWait& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

void Scheduler::AddDelay(double due, Wait wait) {
    _delays.push_back({due, _order++, wait});
    std::push_heap(_delays.begin(), _delays.end(), &Later);
}

void Scheduler::AddNextFrame(Wait wait) {
    _nextFrame.push_back(wait);
}

// Only the pointer is kept; WaitForAwaiter holds the function inside the suspended flow's frame.
void Scheduler::AddCondition(const std::function<bool()>* condition, Wait wait) {
    _conditions.push_back({condition, wait});
}

void Scheduler::Withdraw(std::coroutine_handle<> flow) {
    auto sameFlow = [flow](const Wait& w) { return w.handle == flow; };
    const auto delay = std::find_if(_delays.begin(), _delays.end(),
                                    [&](const DelayWait& d) { return sameFlow(d.wait); });
    if (delay != _delays.end()) {
        _delays.erase(delay);
        // Erasing from the middle breaks the heap order, so it is rebuilt.
        std::make_heap(_delays.begin(), _delays.end(), &Later);
    }
    std::erase_if(_nextFrame, sameFlow);
    std::erase_if(_conditions, [&](const ConditionWait& c) { return sameFlow(c.wait); });
    // The lists being walked right now keep their places: the walks skip it.
    for (Wait& w : _resuming) {
        if (sameFlow(w)) {
            w.handle = nullptr;
        }
    }
    for (ConditionWait& c : _checking) {
        if (sameFlow(c.wait)) {
            c.wait.handle = nullptr;
        }
    }
}

size_t Scheduler::PendingCount() const noexcept {
    return _delays.size() + _nextFrame.size() + _conditions.size();
}

void Scheduler::ResumeDue() {
    // Read once, so a positive delay added by a resumed flow falls due after this value and cannot
    // keep the loop below going.
    const double now = Time::SinceStartPrecise();
    // Only flows that waited before this point resume this frame; those that
    // wait again while resuming (after a delay, or a frame) go to the next one.
    _resuming.swap(_nextFrame);
    while (!_delays.empty() && _delays.front().due <= now) {
        std::pop_heap(_delays.begin(), _delays.end(), &Later);
        Wait wait = _delays.back().wait;
        // Removed before resuming, since the flow may push a new delay and reorder the heap.
        _delays.pop_back();
        wait.handle.resume();
    }

    for (size_t i = 0; i < _resuming.size(); ++i) {
        if (_resuming[i].handle) {
            _resuming[i].handle.resume();
        }
    }
    _resuming.clear();

    _checking.swap(_conditions);
    size_t kept = 0;
    for (size_t i = 0; i < _checking.size(); ++i) {
        ConditionWait entry = _checking[i];
        if (!entry.wait.handle) {
            continue;  // withdrawn while the conditions were being checked
        }
        bool holds = false;
        try {
            holds = (*entry.condition)();
        } catch (...) {
            *entry.wait.failure = std::current_exception();
            // Counts as holding so that the flow resumes, and its await_resume rethrows the stored
            // failure.
            holds = true;
        }
        if (holds) {
            entry.wait.handle.resume();
        } else {
            // Packs the kept entries to the front without overtaking i. If only the second of
            // three holds, the first stays in slot 0, the third moves to slot 1 and kept ends at
            // 2.
            _checking[kept++] = entry;
        }
    }
    // Those still waiting keep their place ahead of conditions added meanwhile.
    _conditions.insert(_conditions.begin(), _checking.begin(),
                       _checking.begin() + static_cast<std::ptrdiff_t>(kept));
    _checking.clear();
}

void Scheduler::CancelAll() {
    const bool wasShuttingDown = _shuttingDown;
    // While this is set on the current scheduler, its awaiters do not suspend, so woken flows
    // cannot queue new waits through them.
    _shuttingDown = true;
    while (PendingCount() > 0) {
        std::vector<Wait> waits;
        for (auto& d : _delays) {
            waits.push_back(d.wait);
        }
        for (auto& w : _nextFrame) {
            waits.push_back(w);
        }
        for (auto& c : _conditions) {
            waits.push_back(c.wait);
        }
        // Emptied before resuming, so a wait added meanwhile is left for the next round instead of
        // being wiped.
        _delays.clear();
        _nextFrame.clear();
        _conditions.clear();
        for (auto& wait : waits) {
            *wait.failure = std::make_exception_ptr(FlowCancelled());
            wait.handle.resume();
        }
    }
    _shuttingDown = wasShuttingDown;
}

}  // namespace Engine
