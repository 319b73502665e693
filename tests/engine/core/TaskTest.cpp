/*
 * Checks how coroutine tasks start, wait, finish, fail and get cancelled. A task runs inside its
 * call until the first wait that is not ready; after that it is resumed either by the scheduler,
 * which the fixture drives one frame at a time, or by a completion source, inside the completing
 * call. Results and exceptions are kept in the task for whoever awaits it or asks for its result.
 * The clock is global and is reset around each test, and awaits find the scheduler without being
 * handed it.
 */
#include "engine/core/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using Engine::CompletionSource;
using Engine::Delay;
using Engine::NextFrame;
using Engine::Scheduler;
using Engine::Task;
using Engine::WaitFor;

// A scheduler driven by hand: each Frame() advances game time and resumes.
class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Clock::Reset(); }
    void TearDown() override { Engine::Clock::Reset(); }

    // Time moves first, so that waits are judged against the new time and frame number; the other
    // order would resume every delay one frame late.
    void Frame(float dt = 0.1f) {
        Engine::Clock::Advance(dt);
        scheduler->ResumeDue();
    }

    // Held by pointer so that a test can destroy the scheduler while flows still wait on it.
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    std::vector<std::string> steps;
};

Task<int> Immediate(std::vector<std::string>& steps) {
    steps.push_back("a");
    // A zero delay is ready at once and does not suspend, so "b" is pushed before the caller gets
    // the task back.
    co_await Delay(0);
    steps.push_back("b");
    co_return 7;
}

TEST_F(TaskTest, WithNothingToWaitForEveryStepRunsBeforeTheCallReturns) {
    Task<int> task = Immediate(steps);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(steps, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(task.Result(), 7);
}

Task<> Delayed(std::vector<std::string>& steps, int ms) {
    steps.push_back("before");
    co_await Delay(ms);
    steps.push_back("after " + std::to_string(Engine::Time::Frame()));
}

TEST_F(TaskTest, DelaysCountGameTime) {
    Task<> task = Delayed(steps, 250);
    EXPECT_EQ(steps.size(), 1u);
    Frame();  // 0.1
    Frame();  // 0.2
    EXPECT_FALSE(task.IsCompleted());
    // At half scale a 0.1 s frame adds only 0.05 s of game time: 0.2 + 0.05 reaches the 250 ms
    // delay.
    Engine::Time::SetScale(0.5f);
    Frame();  // 0.25: due exactly now
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(steps.back(), "after 3");
}

TEST_F(TaskTest, ZeroTimeScaleHoldsDelaysButNotNextFrame) {
    // Game time stands still at scale 0, so even 10 ms never passes, while frames go on being
    // counted.
    Engine::Time::SetScale(0.0f);
    Task<> delayed = Delayed(steps, 10);
    bool nextFrame = false;
    auto waitNextFrame = [&]() -> Task<> {
        co_await NextFrame();
        nextFrame = true;
    };
    auto flow = waitNextFrame();
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_FALSE(delayed.IsCompleted());
    EXPECT_TRUE(nextFrame);
}

TEST_F(TaskTest, NextFrameWaitsExactlyOneFrameEvenWhenAwaitedWhileResuming) {
    std::vector<int64_t> frames;
    auto waitFramesAndDelay = [&]() -> Task<> {
        co_await NextFrame();
        frames.push_back(Engine::Time::Frame());
        co_await NextFrame();
        frames.push_back(Engine::Time::Frame());
        // Awaited in frame 2, this delay ends in frame 3, since each frame adds 0.1 s. The
        // NextFrame after it is then awaited while frame 3 is still resuming flows and must wait
        // for frame 4, not run in the same pass.
        co_await Delay(50);
        co_await NextFrame();
        frames.push_back(Engine::Time::Frame());
    };
    auto flow = waitFramesAndDelay();
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 4}));
    EXPECT_TRUE(flow.IsCompleted());
}

TEST_F(TaskTest, WaitUntilChecksOnceAFrame) {
    int counter = 0;
    int checks = 0;
    auto waitCounter = [&]() -> Task<> {
        co_await WaitFor([&] {
            ++checks;
            return counter >= 2;
        });
    };
    auto flow = waitCounter();
    // The condition is tested once at the await itself, then once in each of the two frames, which
    // makes three checks in all.
    EXPECT_EQ(checks, 1);
    Frame();
    // Making the condition true resumes nothing by itself; the flow notices at the next frame's
    // check.
    counter = 2;
    EXPECT_FALSE(flow.IsCompleted());
    Frame();
    EXPECT_TRUE(flow.IsCompleted());
    EXPECT_EQ(checks, 3);
}

Task<int> Child(CompletionSource<int>& source) {
    int v = co_await source;
    co_return v * 2;
}

Task<std::string> Parent(CompletionSource<int>& source) {
    int a = co_await Child(source);
    int b = co_await Child(source);  // already completed: does not suspend
    co_return std::to_string(a + b);
}

TEST_F(TaskTest, CompletionSourceResumesItsWaitersInOrderInsideTheCall) {
    CompletionSource<int> source;
    std::vector<std::string> order;
    auto firstWaiter = [&]() -> Task<> {
        int v = co_await source;
        order.push_back("first " + std::to_string(v));
    };
    auto first = firstWaiter();
    Task<std::string> parent = Parent(source);
    auto thirdWaiter = [&]() -> Task<> {
        int v = co_await source;
        order.push_back("third " + std::to_string(v));
    };
    auto third = thirdWaiter();
    EXPECT_TRUE(order.empty());
    // The waiters run inside this call, in the order in which they began to wait, so the results
    // can be compared without a Frame().
    EXPECT_TRUE(source.TryComplete(21));
    EXPECT_EQ(order, (std::vector<std::string>{"first 21", "third 21"}));
    ASSERT_TRUE(parent.IsCompleted());
    // Each Child doubles 21 to 42 and Parent adds the two, giving 84.
    EXPECT_EQ(parent.Result(), "84");
    // A source completes once: a further TryComplete reports false, while Complete throws.
    EXPECT_FALSE(source.TryComplete(1));
    EXPECT_THROW(source.Complete(1), Engine::InvalidOperation);
}

TEST_F(TaskTest, FailuresTravelToTheAwaiter) {
    CompletionSource<> source;
    std::string caught;
    auto catchPayment = [&]() -> Task<> {
        try {
            auto failingPayment = [&]() -> Task<int> {
                co_await source;
                throw Engine::OperationCancelled("Insufficient funds");
            };
            co_await failingPayment();
        } catch (const Engine::OperationCancelled& e) {
            caught = e.what();
        }
    };
    auto flow = catchPayment();
    Engine::ScopedLogCapture capture;
    source.TryComplete();
    EXPECT_EQ(caught, "Insufficient funds");
    // A failure that reaches an awaiter counts as handled, so nothing is logged for it.
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(TaskTest, AForgottenFailingFlowIsLoggedAsAnError) {
    Engine::ScopedLogCapture capture;
    CompletionSource<> source;
    auto failLater = [&]() -> Task<> {
        co_await source;
        throw Engine::InvalidOperation("Container is full!");
    };
    // The flow is already suspended on the source when Forget gives up its handle; with no one
    // left to receive the later exception, it goes to the log.
    failLater().Forget();
    EXPECT_TRUE(capture.Entries().empty());
    source.TryComplete();
    ASSERT_EQ(capture.Sink().Count(Engine::LogLevel::Error), 1u);
    EXPECT_TRUE(
        capture.Sink().Contains(Engine::LogLevel::Error, "InvalidOperation: Container is full!"));

    // Kept but never awaited: logged when the task is dropped.
    {
        Task<> kept = []() -> Task<> {
            throw Engine::Exception("Bad boy");
            // Never reached, but it makes the lambda a coroutine; without it the exception would
            // leave the call directly instead of being stored in the task.
            co_return;
        }();
        // Asking whether the task failed does not count as taking the failure, so dropping the
        // task still logs it.
        EXPECT_TRUE(kept.IsFaulted());
    }
    EXPECT_TRUE(capture.Sink().Contains(Engine::LogLevel::Error, "Exception: Bad boy"));
}

// Counts live coroutine bodies: each flow keeps one as a local, so the count falls to zero only if
// every suspended frame is unwound and its destructors run.
struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
};

TEST_F(TaskTest, TearingTheSchedulerDownUnwindsEveryWaitingFlowQuietly) {
    Engine::ScopedLogCapture capture;
    int alive = 0;
    bool caughtAndWaitedAgain = false;
    auto innerDelay = [&]() -> Task<int> {
        Tracker t(&alive);
        co_await Delay(100000);
        co_return 1;
    };
    auto outerAwaitsInner = [&]() -> Task<> {
        Tracker t(&alive);
        co_await innerDelay();
    };
    outerAwaitsInner().Forget();
    auto everyFrame = [&]() -> Task<> {
        Tracker t(&alive);
        while (true) {
            co_await NextFrame();
        }
    };
    everyFrame().Forget();
    auto catchAndWaitAgain = [&]() -> Task<> {
        Tracker t(&alive);
        try {
            co_await WaitFor([] { return false; });
        } catch (const Engine::FlowCancelled&) {
            caughtAndWaitedAgain = true;
        }
        co_await NextFrame();  // refused at once: the scheduler is going away
    };
    catchAndWaitAgain().Forget();
    auto shortDelay = [&]() -> Task<> {
        Tracker t(&alive);
        co_await Delay(5);
    };
    Task<> kept = shortDelay();
    Frame(0.001f);
    EXPECT_EQ(alive, 5);
    // Five flows are alive but only four wait on the scheduler, because the outer one waits for
    // its inner task.
    EXPECT_EQ(scheduler->PendingCount(), 4u);

    // Each wait ends by throwing FlowCancelled at its co_await, so the flows unwind as they would
    // from any exception and may even catch it.
    scheduler.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(caughtAndWaitedAgain);
    EXPECT_TRUE(kept.IsCompleted());
    // The cancellation is stored like any other failure and comes out when the result is asked
    // for.
    EXPECT_THROW(kept.Result(), Engine::FlowCancelled);
    // Unlike other failures, cancellation is not logged, even for the forgotten flows.
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(TaskTest, DestroyingAnUncompletedSourceCancelsItsWaiters) {
    auto source = std::make_unique<CompletionSource<int>>();
    auto awaitSource = [&]() -> Task<int> { co_return co_await *source; };
    Task<int> waiting = awaitSource();
    // Destroying the source resumes the waiter with FlowCancelled at once, so the task is complete
    // without any frame being run.
    source.reset();
    ASSERT_TRUE(waiting.IsCompleted());
    EXPECT_THROW(waiting.Result(), Engine::FlowCancelled);
}

TEST_F(TaskTest, WaitingWithoutASchedulerIsRefused) {
    scheduler.reset();
    // The call itself does not throw: the refusal is raised at the co_await, stored in the task,
    // and rethrown by Result.
    Task<> flow = Delayed(steps, 10);
    ASSERT_TRUE(flow.IsCompleted());
    EXPECT_THROW(flow.Result(), Engine::InvalidOperation);
}

}  // namespace
