/*
 * Pins down the rules of a multicast event: handlers run in the order they were added, removal
 * goes by equality, and a raise works on the list as it stood when it began. Handlers write short
 * strings into a shared log, and each test compares that log with the exact calls it expects.
 * Later tests stress lifetimes: handlers that destroy the event, target objects that die while
 * still listed, and connections that end before or after their event.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Delegate;
using Engine::Event;

using Calls = std::vector<std::string>;

// Each method logs the object's name, its own letter and the value, so x receiving A(1) leaves
// "x.A1" and the log alone tells who ran. The log is borrowed and must outlive the listener's
// calls.
struct Listener {
    std::string name;
    Calls* calls;
    void A(int v) { calls->push_back(name + ".A" + std::to_string(v)); }
    void B(int v) { calls->push_back(name + ".B" + std::to_string(v)); }
    void C(int v) const { calls->push_back(name + ".C" + std::to_string(v)); }
};

// Free functions have no object to carry a log, so they write through this pointer. It must be
// aimed at a living log before a raise reaches one of them.
Calls* g_freeCalls = nullptr;
void FreeHandler(int v) {
    g_freeCalls->push_back("free" + std::to_string(v));
}
// Has the same signature as the handler above but is another function, so removing one must leave
// the other alone.
void OtherFreeHandler(int v) {
    g_freeCalls->push_back("other" + std::to_string(v));
}

// One row of the table: arrange fills and edits the event, and expected is the whole log after a
// single Raise(1).
struct MulticastCase {
    const char* name;
    std::function<void(Event<int>&, Listener& x, Listener& y)> arrange;
    Calls expected;
};

// Googletest finds this by argument-dependent lookup and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const MulticastCase& c, std::ostream* os) {
    *os << c.name;
}

class MulticastRules : public ::testing::TestWithParam<MulticastCase> {};

TEST_P(MulticastRules, RaiseCallsExpectedHandlers) {
    Calls calls;
    // Set before the raise because a case may include free handlers, and renewed for each case
    // because the log is a local.
    g_freeCalls = &calls;
    Listener x{"x", &calls};
    Listener y{"y", &calls};
    Event<int> event;
    GetParam().arrange(event, x, y);
    event.Raise(1);
    EXPECT_EQ(calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Event, MulticastRules,
                         ::testing::Values(MulticastCase{"InOrderAdded",
                                                         [](auto& e, auto& x, auto& y) {
                                                             // y is added ahead of x, so the expected order can
                                                             // only come from the order of adding.
                                                             e += Delegate<int>(&y, &Listener::B);
                                                             e += Delegate<int>(&x, &Listener::A);
                                                             e += &FreeHandler;
                                                         },
                                                         {"y.B1", "x.A1", "free1"}},
                                           MulticastCase{"AddedTwiceRunsTwice",
                                                         [](auto& e, auto& x, auto&) {
                                                             e += Delegate<int>(&x, &Listener::A);
                                                             e += Delegate<int>(&x, &Listener::A);
                                                         },
                                                         {"x.A1", "x.A1"}},
                                           MulticastCase{"RemoveTakesMostRecentEqual",
                                                         [](auto& e, auto& x, auto&) {
                                                             // The list is A, B, A, C. Taking out the later A
                                                             // leaves A, B, C; taking the earlier one would leave
                                                             // B, A, C, which the expected log would reject.
                                                             e += Delegate<int>(&x, &Listener::A);
                                                             e += Delegate<int>(&x, &Listener::B);
                                                             e += Delegate<int>(&x, &Listener::A);
                                                             e += Delegate<int>(&x, &Listener::C);
                                                             e.Remove(&x, &Listener::A);
                                                         },
                                                         {"x.A1", "x.B1", "x.C1"}},
                                           MulticastCase{"RemoveAbsentDoesNothing",
                                                         [](auto& e, auto& x, auto& y) {
                                                             e += Delegate<int>(&x, &Listener::A);
                                                             // Three near misses: right method on another object,
                                                             // right object with another method, and a function
                                                             // never added. None may disturb the one handler
                                                             // present.
                                                             e.Remove(&y, &Listener::A);
                                                             e.Remove(&x, &Listener::B);
                                                             e.Remove(&OtherFreeHandler);
                                                         },
                                                         {"x.A1"}},
                                           MulticastCase{"SameMethodOtherObjectIsNotEqual",
                                                         [](auto& e, auto& x, auto& y) {
                                                             e += Delegate<int>(&x, &Listener::A);
                                                             e += Delegate<int>(&y, &Listener::A);
                                                             e.Remove(&x, &Listener::A);
                                                         },
                                                         {"y.A1"}},
                                           MulticastCase{"ConstMethodsAndFreeFunctions",
                                                         [](auto& e, auto& x, auto&) {
                                                             // The cast makes the object pointer const, so this
                                                             // goes through binding a const method to a const
                                                             // object.
                                                             e += Delegate<int>(
                                                                 static_cast<const Listener*>(&x),
                                                                 &Listener::C);
                                                             e += &FreeHandler;
                                                             e += &OtherFreeHandler;
                                                             e.Remove(&FreeHandler);
                                                         },
                                                         {"x.C1", "other1"}},
                                           MulticastCase{"RemoveAllLeavesNothing",
                                                         [](auto& e, auto& x, auto&) {
                                                             e += Delegate<int>(&x, &Listener::A);
                                                             e.Remove(&x, &Listener::A);
                                                             // The list is already empty here, so this removal
                                                             // must be harmless, and the raise that follows must
                                                             // cope with having no handlers.
                                                             e.Remove(&x, &Listener::A);
                                                         },
                                                         {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A callable has no object and method to compare, so equality rests on identity: copies of one
// kept delegate are equal, while another built from the same source text is not. Removing the
// lookalike therefore leaves Raise(1) working, and removing the copy silences Raise(2).
TEST(Event, KeptCallableIsRemovedByItsOwnCopyOnly) {
    Calls calls;
    auto kept = Delegate<int>::Kept([&](int v) { calls.push_back("kept" + std::to_string(v)); });
    auto lookalike =
        Delegate<int>::Kept([&](int v) { calls.push_back("kept" + std::to_string(v)); });
    Event<int> event;
    event += kept;
    event.Remove(lookalike);
    event.Raise(1);
    auto copy = kept;
    event.Remove(copy);
    event.Raise(2);
    EXPECT_EQ(calls, (Calls{"kept1"}));
}

// During Raise(1) the first handler removes y.B and adds x.A. That raise still calls y.B and does
// not call x.A; the changes show only in Raise(2).
TEST(Event, HandlersAddedOrRemovedDuringRaiseDoNotChangeThatRaise) {
    Calls calls;
    Listener x{"x", &calls};
    Listener y{"y", &calls};
    Event<int> event;
    // Held in a variable because it has to be removed later, and an equal delegate cannot be built
    // again from the same lambda text.
    auto mutate = Delegate<int>::Kept([&](int) {
        event.Remove(&y, &Listener::B);
        event += Delegate<int>(&x, &Listener::A);
    });
    event += mutate;
    event += Delegate<int>(&y, &Listener::B);
    event.Raise(1);
    EXPECT_EQ(calls, (Calls{"y.B1"}));
    calls.clear();
    // Without this the second raise would run the mutation again and append another x.A to the
    // list.
    event.Remove(mutate);
    event.Raise(2);
    EXPECT_EQ(calls, (Calls{"x.A2"}));
}

// The outer Raise(1) began with one handler. That handler adds x.A and raises 2, and the inner
// raise sees the longer list and logs x.A2. Back in the outer raise the old list still applies, so
// no x.A1 appears.
TEST(Event, NestedRaiseSeesChangesMadeBeforeIt) {
    Calls calls;
    Listener x{"x", &calls};
    Event<int> event;
    bool nested = false;
    event += Delegate<int>::Kept([&](int v) {
        // The inner raise calls this same handler again; the flag stops it from recursing without
        // end.
        if (!nested) {
            nested = true;
            event += Delegate<int>(&x, &Listener::A);
            event.Raise(v + 1);
        }
    });
    event.Raise(1);
    EXPECT_EQ(calls, (Calls{"x.A2"}));
}

// The first handler deletes the event in the middle of its own Raise, and the second must still
// run. Raise therefore has to keep the handler list alive by itself and must not touch the event's
// members afterwards.
TEST(Event, OwnerDestroyedDuringRaiseFinishesSafely) {
    Calls calls;
    Listener x{"x", &calls};
    auto event = std::make_unique<Event<int>>();
    *event += Delegate<int>::Kept([&](int) { event.reset(); });
    *event += Delegate<int>(&x, &Listener::A);
    event->Raise(1);
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(calls, (Calls{"x.A1"}));
}

// Value records that carry events (a transaction) hand them on shared.
TEST(Event, SharedEventsPartWaysOnTheFirstChange) {
    Calls calls;
    Listener x{"x", &calls};
    Event<int> original;
    original += Delegate<int>(&x, &Listener::A);
    Event<int> copy = original.Share();
    copy += Delegate<int>(&x, &Listener::B);
    original.Remove(&x, &Listener::A);
    original.Raise(1);
    copy.Raise(2);
    EXPECT_EQ(calls, (Calls{"x.A2", "x.B2"}));
}

// An exception ends the raise at once, so x.A is not reached, but the list is left as it was, with
// both handlers still counted.
TEST(Event, ThrowingHandlerStopsRaiseAndPropagates) {
    Calls calls;
    Listener x{"x", &calls};
    Event<int> event;
    event += Delegate<int>::Kept([](int) { throw std::runtime_error("boom"); });
    event += Delegate<int>(&x, &Listener::A);
    EXPECT_THROW(event.Raise(1), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(event.Count(), 2u);
}

struct Base {
    Calls* calls;
    void OnBase() { calls->push_back("base"); }
};
struct Derived : Base {};

// The handler is added through a Derived pointer and removed through a Base pointer. Both name the
// same object and the same inherited method, so they must compare equal.
TEST(Event, MemberOfBaseBoundThroughDerivedEqualsBoundThroughBase) {
    Calls calls;
    Derived d;
    d.calls = &calls;
    Event<> event;
    event += Delegate<>(&d, &Derived::OnBase);
    event.Remove(static_cast<Base*>(&d), &Base::OnBase);
    event.Raise();
    EXPECT_TRUE(calls.empty());
}

}  // namespace

namespace {

// Differs from the earlier test in that the running callable is the only handler and has no other
// owner. Raise must keep it alive until it returns, or the lambda would be destroyed while its own
// body is still running.
TEST(Event, LoneHandlerMayDestroyTheEventThatHoldsIt) {
    int calls = 0;
    auto event = std::make_unique<Engine::Event<>>();
    // Only the event holds this callable, and the callable destroys the event.
    *event += Engine::Delegate<>::Kept([&] {
        ++calls;
        event.reset();
    });
    event->Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event, nullptr);
}

}  // namespace

namespace {

// Something that can be destroyed while its handlers are still on lists.
struct Mortal {
    // The cell is a separate allocation so that it can outlive the object it describes, which lets
    // its other holders see that the object has gone.
    Engine::Detail::LifeCell* cell = new Engine::Detail::LifeCell{this, 0, true};
    Calls* calls;
    explicit Mortal(Calls* c) : calls(c) {}
    ~Mortal() {
        cell->object = nullptr;
        cell->objectExists = false;
        // The cell is freed here only when nobody counts on it any more. With references left it
        // stays, already marked as having no object.
        if (cell->refs == 0) {
            delete cell;
        }
    }
    Engine::Detail::LifeCell* Cell() const { return cell; }
    // Marks the object dead without freeing it: the memory and the cell remain, so a test can
    // still name it when building a delegate to remove.
    void Die() { cell->object = nullptr; }
    void A(int v) { calls->push_back("mortal.A" + std::to_string(v)); }
};

TEST(Event, RemovingAHandlerOfADestroyedObjectLeavesTheOthers) {
    // Each case: who is on the list, who has died, whose handler is removed.
    struct Case {
        const char* name;
        bool firstDies, secondDies;
        int removed;  // 0: the first mortal, 1: the second
        Calls expected;
    };
    // The list starts as x, first, second. In the first case first is dead and removed, leaving x
    // and second. In the second case second stays listed but is dead, so only x is heard. Both
    // mortals log the same text, so the log shows how many ran, not which.
    const Case cases[] = {
        {"the removed one alone has died", true, false, 0, {"x.A1", "mortal.A1"}},
        {"both have died", true, true, 0, {"x.A1"}},
        {"another has died, not the removed one", false, true, 0, {"x.A1"}},
        {"the last of the list is removed, dead", false, true, 1, {"x.A1", "mortal.A1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        Listener x{"x", &calls};
        // The listener and the mortals are declared before the event, so the event and its
        // delegates are destroyed first.
        Mortal first(&calls), second(&calls);
        Event<int> event;
        event += Delegate<int>(&x, &Listener::A);
        event += Delegate<int>(&first, &Mortal::A);
        event += Delegate<int>(&second, &Mortal::A);
        if (c.firstDies) {
            first.Die();
        }
        if (c.secondDies) {
            second.Die();
        }
        // The delegate to remove is built after the deaths, so equality must also hold for an
        // object that is already marked dead.
        event.Remove(c.removed == 0 ? Delegate<int>(&first, &Mortal::A)
                                    : Delegate<int>(&second, &Mortal::A));
        event.Raise(1);
        EXPECT_EQ(calls, c.expected);
    }
    // The only handler, its object gone, removed by its connection.
    Calls calls;
    Listener x{"x", &calls};
    Event<int> lone;
    {
        Mortal m(&calls);
        // Leaving the scope destroys the connection before the mortal, so the handler is removed
        // while its object is dead but still in memory.
        Engine::Connection own = lone.Add(Delegate<int>(&m, &Mortal::A));
        m.Die();
    }
    EXPECT_EQ(lone.Count(), 0u);
    // The emptied list must still accept and call a new handler.
    lone += Delegate<int>(&x, &Listener::A);
    lone.Raise(2);
    EXPECT_EQ(calls, (Calls{"x.A2"}));
}

// Two equal handlers are added under two connections. Raise(1) logs twice, Raise(2) once after b
// lets go, and Raise(3) not at all because a was destroyed at the end of its scope.
TEST(Connection, RemovesItsHandlerWhenItGoesAndOutlivesItsEvent) {
    Calls calls;
    Listener x{"x", &calls};
    auto event = std::make_unique<Event<int>>();
    {
        Engine::Connection a = event->Add(&x, &Listener::A);
        Engine::Connection b = event->Add(&x, &Listener::A);
        event->Raise(1);
        b.Disconnect();
        EXPECT_FALSE(b.IsConnected());
        event->Raise(2);
    }
    event->Raise(3);
    EXPECT_EQ(calls, (Calls{"x.A1", "x.A1", "x.A2"}));
    EXPECT_EQ(event->Count(), 0u);

    // The event goes first: the connection has nothing left to remove. A
    // moved event takes its connections along.
    Engine::Connection late = event->Add(&x, &Listener::B);
    // The connection was made on the old event but must follow the handlers into the new one.
    // Raise(4) still logs x.B4, and after Disconnect removes the handler from the moved event,
    // Raise(5) logs nothing.
    Event<int> moved = std::move(*event);
    event.reset();
    moved.Raise(4);
    late.Disconnect();
    moved.Raise(5);
    Engine::Connection orphan = moved.Add(&x, &Listener::C);
    { Event<int> gone = std::move(moved); }
    orphan.Disconnect();  // its event is gone: nothing to do, nothing touched
    EXPECT_EQ(calls, (Calls{"x.A1", "x.A1", "x.A2", "x.B4"}));
}

}  // namespace
