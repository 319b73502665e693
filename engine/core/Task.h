#pragma once

// The engine's asynchronous flows. This is the one header that includes
// <coroutine>, so that a web build can map it in one place.
//   Flows               Task<T>, its promise, and how a flow is cancelled
//   The scheduler       delays, next frames and conditions, resumed each frame
//   Completion sources  waits that somebody completes by hand
#include <algorithm>
#if __has_include(<coroutine>)
#include <coroutine>
#else
// An older C++ library (the web build's) has the coroutine types only in
// their experimental form; the engine names them as the standard does. The
// compiler finds the traits there itself (the web build quiets its notice).
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Exceptions.h"

namespace Engine {

// --- Flows ---------------------------------------------------------------------

template <class T = void>
class Task;

namespace Detail {

// Logs the failure of a flow that nobody awaited; cancellations stay quiet.
void ReportUnobservedFailure(const std::exception_ptr& failure) noexcept;

// What a suspended flow waits on, so that cancelling it can wake it there:
// `withdraw` takes the flow off that wait and resumes it.
struct PromiseBase;
struct WaitHook {
    void* context = nullptr;
    void (*withdraw)(void* context, std::coroutine_handle<> flow) = nullptr;
    // The flow it awaits, when it waits on another flow.
    PromiseBase* (*awaited)(void* context) = nullptr;
};

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    bool detached = false;  // its Task is gone: the frame frees itself when it ends
    bool done = false;
    bool observed = false;   // someone took the result or the failure
    bool owned = false;      // bound to an owner, which cancels it when it goes
    bool cancelled = false;  // every wait from now on wakes with FlowCancelled
    WaitHook waiting;

    // Eager: a flow runs to its first real wait before the call returns.
    std::suspend_never initial_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) noexcept {
        PromiseBase& promise = handle.promise();
        promise.done = true;
        if (promise.continuation) {
            return promise.continuation;
        }
        if (promise.detached) {
            if (promise.exception && !promise.observed) {
                ReportUnobservedFailure(promise.exception);
            }
            handle.destroy();
        }
        return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

// Binds a flow, and the flows it is waiting on, to an owner.
inline void MarkOwned(PromiseBase& promise) {
    for (PromiseBase* p = &promise; p;
         p = p->waiting.awaited ? p->waiting.awaited(p->waiting.context) : nullptr) {
        p->owned = true;
    }
}

// Wakes a suspended flow where it waits, with FlowCancelled; its later waits
// fail at once. A flow waiting on another cancels that one first.
inline void CancelFlow(PromiseBase& promise, std::coroutine_handle<> flow) {
    if (promise.done) {
        return;
    }
    promise.cancelled = true;
    const WaitHook hook = std::exchange(promise.waiting, {});
    if (hook.withdraw) {
        hook.withdraw(hook.context, flow);
    }
}

template <class P>
PromiseBase* PromiseOf(std::coroutine_handle<P> handle) {
    if constexpr (std::is_base_of_v<PromiseBase, P>) {
        return &handle.promise();
    } else {
        return nullptr;
    }
}

// The part every awaiter shares: it tells the waiting flow how to be woken
// if it is cancelled, and wakes cancelled with FlowCancelled.
struct CancellableWait {
    PromiseBase* waiter = nullptr;

    // False when the flow is cancelled already: it must not suspend.
    template <class P>
    bool Enter(std::coroutine_handle<P> flow, void* context,
               void (*withdraw)(void*, std::coroutine_handle<>)) {
        waiter = PromiseOf(flow);
        if (!waiter) {
            return true;
        }
        if (waiter->cancelled) {
            return false;
        }
        waiter->waiting = {context, withdraw};
        return true;
    }
    void Leave() const {
        if (waiter) {
            waiter->waiting = {};
            if (waiter->cancelled) {
                throw FlowCancelled();
            }
        }
    }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;

    Task<T> get_return_object() noexcept;
    FinalAwaiter final_suspend() const noexcept { return {}; }
    template <class U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
};

}  // namespace Detail

// An asynchronous flow that starts at once and runs to its first wait. Keep
// it to await it or read its result; drop it (or Forget() it) to let it run on
// by itself, in which case a failure it ends with is written to the log.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = Detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) noexcept : _handle(handle) {}
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Abandon();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Abandon(); }

    bool IsValid() const noexcept { return static_cast<bool>(_handle); }
    bool IsCompleted() const noexcept { return _handle && _handle.promise().done; }
    bool IsFaulted() const noexcept { return IsCompleted() && _handle.promise().exception; }

    // Lets the flow run on by itself.
    void Forget() noexcept { Abandon(); }

    // Wakes the flow where it waits with FlowCancelled: the code after that
    // wait never runs (what it catches or unwinds through still does).
    void Cancel() {
        if (_handle) {
            Detail::CancelFlow(_handle.promise(), _handle);
        }
    }
    // Marks the flow as bound to an owner that cancels it when it goes.
    void BindToOwner() noexcept {
        if (_handle) {
            Detail::MarkOwned(_handle.promise());
        }
    }

    // The result of a completed flow; rethrows its failure.
    decltype(auto) Result() {
        if (!IsCompleted()) {
            throw InvalidOperation("The task has not completed");
        }
        return Take(_handle);
    }

    struct Awaiter : Detail::CancellableWait {
        Handle handle;
        explicit Awaiter(Handle h) : handle(h) {}
        bool await_ready() const noexcept { return !handle || handle.promise().done; }
        template <class P>
        bool await_suspend(std::coroutine_handle<P> awaiting) {
            if (!Enter(awaiting, this, &Withdraw)) {
                return false;
            }
            if (waiter) {
                waiter->waiting.awaited = &Awaited;
                // Awaited on behalf of an owner, it is the owner's work too.
                if (waiter->owned) {
                    Detail::MarkOwned(handle.promise());
                }
            }
            handle.promise().continuation = awaiting;
            return true;
        }
        decltype(auto) await_resume() const {
            if (!handle) {
                throw InvalidOperation("An empty task was awaited");
            }
            if (waiter) {
                waiter->waiting = {};
                if (waiter->cancelled) {
                    // The awaited one was cancelled first; however it ended,
                    // this one goes no further.
                    handle.promise().observed = true;
                    throw FlowCancelled();
                }
            }
            return Take(handle);
        }
        static Detail::PromiseBase* Awaited(void* context) {
            return &static_cast<Awaiter*>(context)->handle.promise();
        }
        // The awaited flow is cancelled; when it ends it resumes this one.
        static void Withdraw(void* context, std::coroutine_handle<>) {
            Handle inner = static_cast<Awaiter*>(context)->handle;
            Detail::CancelFlow(inner.promise(), inner);
        }
    };

    Awaiter operator co_await() const noexcept { return Awaiter(_handle); }

private:
    static decltype(auto) Take(Handle handle) {
        auto& promise = handle.promise();
        promise.observed = true;
        if (promise.exception) {
            std::rethrow_exception(promise.exception);
        }
        if constexpr (!std::is_void_v<T>) {
            return T(std::move(*promise.value));
        }
    }

    void Abandon() noexcept {
        if (!_handle) {
            return;
        }
        auto& promise = _handle.promise();
        if (promise.done) {
            if (promise.exception && !promise.observed) {
                Detail::ReportUnobservedFailure(promise.exception);
            }
            _handle.destroy();
        } else {
            promise.detached = true;
        }
        _handle = nullptr;
    }

    Handle _handle;
};

namespace Detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace Detail

// Resumes the flows that wait on game time, on the next frame or on a
// condition. The frame loop calls ResumeDue() once a frame; nothing runs on
// another thread. While it lives it is the current scheduler. Destroying it
// resumes every waiting flow with FlowCancelled, so their frames
// unwind and free themselves.
// --- The scheduler -------------------------------------------------------------

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    static Scheduler* Current() noexcept;
    // The current scheduler, or InvalidOperation.
    static Scheduler& Require();

    // Resumes due delays, then flows waiting for this frame, then the
    // conditions that hold now.
    void ResumeDue();
    // Wakes every waiting flow with a cancellation.
    void CancelAll();
    size_t PendingCount() const noexcept;
    bool ShuttingDown() const noexcept { return _shuttingDown; }

    struct Wait {
        std::coroutine_handle<> handle;
        std::exception_ptr* failure;  // set to wake the flow with an exception
    };
    void AddDelay(double due, Wait wait);
    void AddNextFrame(Wait wait);
    void AddCondition(const std::function<bool()>* condition, Wait wait);
    // Takes a flow off whatever wait it is in here (it was cancelled).
    void Withdraw(std::coroutine_handle<> flow);

private:
    struct DelayWait {
        double due;
        uint64_t order;
        Wait wait;
    };
    struct ConditionWait {
        const std::function<bool()>* condition;
        Wait wait;
    };
    static bool Later(const DelayWait& a, const DelayWait& b);

    std::vector<DelayWait> _delays;  // a min-heap on (due, order)
    std::vector<Wait> _nextFrame;
    std::vector<Wait> _resuming;
    std::vector<ConditionWait> _conditions;
    std::vector<ConditionWait> _checking;
    uint64_t _order = 0;
    bool _shuttingDown = false;
    Scheduler* _previous = nullptr;
};

namespace Detail {

// Shared by the scheduler's awaitables: wakes with the failure the scheduler
// set, or with a cancellation when the scheduler is already going away.
struct SchedulerAwaiterBase : CancellableWait {
    std::exception_ptr failure;
    bool ReadyBecauseShuttingDown() {
        if (Scheduler::Require().ShuttingDown()) {
            failure = std::make_exception_ptr(FlowCancelled());
            return true;
        }
        return false;
    }
    template <class P>
    bool EnterScheduler(std::coroutine_handle<P> flow) {
        return Enter(flow, nullptr, &Withdraw);
    }
    void await_resume() const {
        Leave();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    static void Withdraw(void*, std::coroutine_handle<> flow) {
        Scheduler::Require().Withdraw(flow);
        flow.resume();
    }
};

struct DelayAwaiter : SchedulerAwaiterBase {
    int32_t milliseconds;
    bool await_ready() { return milliseconds <= 0 || ReadyBecauseShuttingDown(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> flow) {
        if (!EnterScheduler(flow)) {
            return false;
        }
        Scheduler::Require().AddDelay(DueAfter(milliseconds), {flow, &failure});
        return true;
    }
    static double DueAfter(int32_t milliseconds);
};

struct NextFrameAwaiter : SchedulerAwaiterBase {
    bool await_ready() { return ReadyBecauseShuttingDown(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> flow) {
        if (!EnterScheduler(flow)) {
            return false;
        }
        Scheduler::Require().AddNextFrame({flow, &failure});
        return true;
    }
};

struct WaitForAwaiter : SchedulerAwaiterBase {
    std::function<bool()> condition;
    bool await_ready() { return ReadyBecauseShuttingDown() || condition(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> flow) {
        if (!EnterScheduler(flow)) {
            return false;
        }
        Scheduler::Require().AddCondition(&condition, {flow, &failure});
        return true;
    }
};

}  // namespace Detail

// Waits this many milliseconds of game time; zero or less does not wait at all.
inline Detail::DelayAwaiter Delay(int32_t milliseconds) {
    Detail::DelayAwaiter awaiter;
    awaiter.milliseconds = milliseconds;
    return awaiter;
}

// Waits until the scheduler runs in the next frame.
inline Detail::NextFrameAwaiter NextFrame() {
    return {};
}

// Waits until the condition holds, checked once a frame (and once at once).
inline Detail::WaitForAwaiter WaitFor(std::function<bool()> condition) {
    Detail::WaitForAwaiter awaiter;
    awaiter.condition = std::move(condition);
    return awaiter;
}

// A wait that somebody completes by hand, once. Any number of flows may await
// it; they resume in the order they began to wait, inside the call that
// completes it. Destroying an uncompleted source cancels its waiters.
// --- Completion sources --------------------------------------------------------

template <class T = void>
class CompletionSource {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr exception;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    CompletionSource() : _state(std::make_shared<State>()) {}
    CompletionSource(CompletionSource&&) noexcept = default;
    CompletionSource& operator=(CompletionSource&& other) noexcept {
        if (this != &other) {
            CancelWaiters();
            _state = std::move(other._state);
        }
        return *this;
    }
    CompletionSource(const CompletionSource&) = delete;
    CompletionSource& operator=(const CompletionSource&) = delete;
    ~CompletionSource() { CancelWaiters(); }

    bool IsCompleted() const noexcept { return _state && _state->done; }

    template <class U = T>
    requires std::is_void_v<U>
    bool TryComplete() { return Finish(Value{}, nullptr); }
    template <class U = T>
    requires(!std::is_void_v<U>) bool TryComplete(U result) {
        return Finish(Value(std::move(result)), nullptr);
    }
    template <class... A>
    void Complete(A&&... result) {
        if (!TryComplete(std::forward<A>(result)...)) {
            throw InvalidOperation("The completion source is already completed");
        }
    }
    bool TryFail(std::exception_ptr failure) { return Finish(std::nullopt, std::move(failure)); }
    bool TryCancel() { return TryFail(std::make_exception_ptr(FlowCancelled())); }

    struct Awaiter : Detail::CancellableWait {
        std::shared_ptr<State> state;
        std::coroutine_handle<> flow;
        explicit Awaiter(std::shared_ptr<State> s) : state(std::move(s)) {}
        bool await_ready() const noexcept { return state->done; }
        template <class P>
        bool await_suspend(std::coroutine_handle<P> handle) {
            if (!Enter(handle, this, &Withdraw)) {
                return false;
            }
            flow = handle;
            state->waiters.push_back(handle);
            return true;
        }
        T await_resume() const {
            Leave();
            if (state->exception) {
                std::rethrow_exception(state->exception);
            }
            if constexpr (!std::is_void_v<T>) {
                return *state->value;
            }
        }
        static void Withdraw(void* context, std::coroutine_handle<> handle) {
            auto& waiters = static_cast<Awaiter*>(context)->state->waiters;
            waiters.erase(std::remove(waiters.begin(), waiters.end(), handle), waiters.end());
            handle.resume();
        }
    };

    Awaiter operator co_await() const {
        if (!_state) {
            throw InvalidOperation("A moved-from completion source was awaited");
        }
        return Awaiter(_state);
    }

private:
    bool Finish(std::optional<Value> value, std::exception_ptr failure) {
        if (!_state || _state->done) {
            return false;
        }
        // Keep the state alive: a waiter may destroy this source when it resumes.
        std::shared_ptr<State> state = _state;
        state->done = true;
        state->value = std::move(value);
        state->exception = std::move(failure);
        auto waiters = std::move(state->waiters);
        state->waiters.clear();
        for (auto handle : waiters) {
            handle.resume();
        }
        return true;
    }

    void CancelWaiters() {
        if (_state && !_state->done && !_state->waiters.empty()) {
            TryCancel();
        }
    }

    std::shared_ptr<State> _state;
};

}  // namespace Engine
