// Identifiers, reactive values and the serializable collections.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serialization/RecordSerializer.h"
#include "framework/backbone/Identifiers.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/SerializableCollections.h"

namespace {

using Zembrin::Tessel::Backbone::Id;
using Zembrin::Tessel::Backbone::Reactive;
using Zembrin::Tessel::Backbone::SerializableDictionary;
using Zembrin::Tessel::Backbone::SerializableQueue;
using Zembrin::Tessel::Backbone::SerializableStack;

// An Id without text and an Id with empty text are two different values, and letter case counts.
TEST(Id, EqualityIsOrdinalAndAbsentDiffersFromEmpty) {
    struct Case {
        Id a, b;
        bool equal;
    };
    for (const auto& c : std::vector<Case>{{Id(), Id(), true},
                                           {Id(), Id(""), false},
                                           {Id(""), Id(""), true},
                                           {Id("a"), Id("A"), false},
                                           {Id("abc"), Id("abc"), true}}) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        // Equal Ids must hash alike for hashed containers to work. Unequal ones may collide, so
        // nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(std::hash<Id>()(c.a), std::hash<Id>()(c.b));
        }
    }
}

TEST(Id, RegularIsARandomStandardGuid) {
    const Id a = Id::Regular();
    const Id b = Id::Regular();
    // ASSERT, because the text is dereferenced just below.
    ASSERT_TRUE(a.Guid());
    EXPECT_NE(a, b);
    const std::string& text = *a.Guid();
    ASSERT_EQ(text.size(), 36u);
    for (size_t i = 0; i < text.size(); ++i) {
        // The dashes split the 36 characters into groups of 8, 4, 4, 4 and 12 hex digits.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(text[i], '-');
        } else {
            // The cast matters: the character functions are undefined for a negative char.
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(text[i])) &&
                        !std::isupper(static_cast<unsigned char>(text[i])))
                << text;
        }
    }
}

TEST(Id, StoredFormAndItsOldKey) {
    // The absent and the empty text have to stay apart in storage too, as null and as an empty
    // string.
    EXPECT_EQ(Engine::ToJson(Id("x")), R"({"_guid":"x"})");
    EXPECT_EQ(Engine::ToJson(Id()), R"({"_guid":null})");
    // Records with the older key are still read, while writing uses the new key.
    EXPECT_EQ(Engine::FromJson<Id>(R"({"Guid":"x"})"), Engine::FromJson<Id>(R"({"_guid":"x"})"));
    EXPECT_EQ(Engine::FromJson<Id>(R"({"_guid":null})"), Id());
    EXPECT_EQ(Engine::FromJson<Id>(R"({"_guid":""})"), Id(""));
}

// Handlers are bound to a recorder by its address, so it has to live as long as the value may
// raise events.
template <class T>
struct Recorder {
    std::vector<std::string> calls;
    void OnSet(T v) { calls.push_back("set " + Text(v)); }
    void OnChanged(T v) { calls.push_back("changed " + Text(v)); }
    static std::string Text(T v) {
        // Pointers are recorded only as present or null, so the tests do not depend on addresses.
        if constexpr (std::is_pointer_v<T>) {
            return v ? "obj" : "null";
        } else {
            return std::to_string(v);
        }
    }
};

TEST(Reactive, SetOnEveryAssignmentChangedOnlyWhenDifferent) {
    Reactive<int> value(3);
    Recorder<int> r;
    // Both events write into one list, which also proves that the set event comes before the
    // changed event.
    value.ValueSet() += {&r, &Recorder<int>::OnSet};
    value.ValueChanged() += {&r, &Recorder<int>::OnChanged};
    EXPECT_TRUE(r.calls.empty());  // construction and subscribing raise nothing
    // Assigning the value it already has raises the set event alone.
    value = 3;
    value = 4;
    EXPECT_EQ(r.calls, (std::vector<std::string>{"set 3", "set 4", "changed 4"}));
    EXPECT_EQ(static_cast<int>(value), 4);
}

TEST(Reactive, FloatChangeTreatsNaNAndSignedZeroAsEqual) {
    struct Case {
        float from, to;
        bool changed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A plain comparison would report NaN to NaN as a change, as NaN never equals itself; a
    // bitwise one would report 0 to -0. Neither may raise the event.
    for (const auto& c : std::vector<Case>{
             {nan, nan, false}, {0.0f, -0.0f, false}, {1.0f, nan, true}, {1.0f, 1.5f, true}}) {
        Reactive<float> value(c.from);
        int changes = 0;
        auto count = Engine::Delegate<float>::Kept([&](float) { ++changes; });
        value.ValueChanged() += count;
        value = c.to;
        EXPECT_EQ(changes, c.changed ? 1 : 0) << c.from << " -> " << c.to;
    }
}

// Going from null to an object, or from an object to null, raises only the set event. Whoever
// needs to notice a pointer being cleared has to listen to ValueSet.
TEST(Reactive, PointersChangeOnlyBetweenTwoPresentObjects) {
    int a = 1, b = 2;
    Reactive<int*> value;
    Recorder<int*> r;
    value.ValueSet() += {&r, &Recorder<int*>::OnSet};
    value.ValueChanged() += {&r, &Recorder<int*>::OnChanged};
    value = &a;
    value = &b;
    value = nullptr;
    EXPECT_EQ(r.calls, (std::vector<std::string>{"set obj", "set obj", "changed obj", "set null"}));
}

TEST(Reactive, AThrowingHandlerIsLoggedAndSkipsTheRestOfThatRaise) {
    // Has to be in place before the assignment, since the handler's exception ends up in the log
    // instead of reaching the caller.
    Engine::ScopedLogCapture log;
    Reactive<int> value(0);
    std::vector<std::string> calls;
    value.ValueSet() += Engine::Delegate<int>::Kept([&](int) { calls.push_back("first"); });
    // The exception ends this one raise, so the handler added after it does not run. The changed
    // event is still raised and the new value stays.
    value.ValueSet() += Engine::Delegate<int>::Kept(
        [](int) { throw Engine::InvalidOperation("Container is full!"); });
    value.ValueSet() += Engine::Delegate<int>::Kept([&](int) { calls.push_back("skipped"); });
    value.ValueChanged() += Engine::Delegate<int>::Kept([&](int) { calls.push_back("changed"); });
    value = 5;
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "changed"}));
    EXPECT_EQ(value.Value(), 5);
    EXPECT_TRUE(
        log.Sink().Contains(Engine::LogLevel::Error, "InvalidOperation: Container is full!"));
}

TEST(Reactive, ASetHandlerThatReassignsDecidesTheChange) {
    Reactive<int> value(1);
    std::vector<int> changed;
    // Without this guard the handler would call itself for ever, because its own assignment raises
    // the set event again.
    bool once = false;
    value.ValueSet() += Engine::Delegate<int>::Kept([&](int) {
        if (!once) {
            once = true;
            value = 1;  // back to the previous value
        }
    });
    value.ValueChanged() += Engine::Delegate<int>::Kept([&](int v) { changed.push_back(v); });
    value = 2;
    // The inner assignment (2 -> 1) changed; the outer one, judged on the
    // newer value, found 1 again and raised nothing of its own.
    EXPECT_EQ(changed, (std::vector<int>{1}));
    EXPECT_EQ(value.Value(), 1);
}

struct ReactiveHolder {
    Reactive<bool> IsOn{false};
    // A template on Self lets one function serve a const holder being written and a mutable one
    // being read.
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("IsOn", self.IsOn);
    }
};

TEST(Reactive, StoresOnlyItsValue) {
    using Holder = ReactiveHolder;
    Holder holder;
    holder.IsOn = true;
    // The wrapper leaves no trace in the stored form, so the field reads like a plain bool.
    EXPECT_EQ(Engine::ToJson(holder), R"({"IsOn":true})");
    EXPECT_FALSE(Engine::FromJson<Holder>(R"({"IsOn":false})").IsOn.Value());
}

// The queue gives up its oldest entry, so a, b, a becomes b, a. The stack gives up its newest, and
// Items() lists it from the bottom: a, b, with b the next to be popped.
TEST(SerializableCollections, QueueAndStackOrder) {
    SerializableQueue<std::string> queue;
    for (const char* s : {"a", "b", "a"}) {
        queue.Enqueue(s);
    }
    EXPECT_EQ(queue.Dequeue(), "a");
    EXPECT_EQ(queue.Items(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(queue.Contains("a"));
    EXPECT_EQ(Engine::ToJson(queue), R"({"_items":["b","a"]})");

    SerializableStack<std::string> stack;
    for (const char* s : {"a", "b", "a"}) {
        stack.Push(s);
    }
    EXPECT_EQ(stack.Pop(), "a");
    EXPECT_EQ(stack.Items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stack.Pop(), "b");
    stack.Clear();
    queue.Clear();
    // Reading from an emptied collection throws instead of returning a default value.
    EXPECT_THROW(stack.Peek(), Engine::IndexOutOfRange);
    EXPECT_THROW(queue.Dequeue(), Engine::IndexOutOfRange);
}

TEST(SerializableCollections, DictionaryLoadKeepsFirstPairAndSkipsAbsentKeys) {
    using Dictionary = SerializableDictionary<std::optional<std::string>, int>;
    // The key type is optional so that a null key can be read at all; its pair is then dropped. Of
    // the two pairs for k the first wins, and saving writes just that one.
    auto dict = Engine::FromJson<Dictionary>(
        R"({"list":[{"Key":"k","Value":1},{"Key":"k","Value":2},{"Key":null,"Value":3}]})");
    EXPECT_EQ(dict.Count(), 1u);
    EXPECT_EQ(dict.At(std::string("k")), 1);
    EXPECT_EQ(Engine::ToJson(dict), R"({"list":[{"Key":"k","Value":1}]})");
}

TEST(SerializableCollections, DictionaryOperationsKeepTheListInStep) {
    SerializableDictionary<std::string, int> dict;
    dict.Add("a", 1);
    dict.Add("b", 2);
    // Add refuses a key that is present, while Set overwrites it in place or appends a new pair.
    EXPECT_THROW(dict.Add("a", 9), Engine::BadArgument);
    dict.Set("a", 5);
    dict.Set("c", 3);
    EXPECT_TRUE(dict.Remove("b"));
    EXPECT_FALSE(dict.Remove("b"));
    using Pair = SerializableDictionary<std::string, int>::KeyValuePair;
    // Removing by pair needs the value to match as well: a now holds 5, so the pair with 1 is not
    // found and nothing is removed.
    EXPECT_FALSE(dict.Remove(Pair{"a", 1}));
    EXPECT_TRUE(dict.Contains(Pair{"a", 5}));
    // The list keeps insertion order: a and b, then c, and without b it is a with 5, then c.
    ASSERT_EQ(dict.list.size(), 2u);
    EXPECT_EQ(dict.list[0].Key, "a");
    EXPECT_EQ(dict.list[0].Value, 5);
    EXPECT_THROW(dict.At("zzz"), Engine::KeyNotFound);
    EXPECT_EQ(dict.CreateCopy().Keys(), dict.Keys());

    // Three slots for the three pairs a, c and d. Starting at 1 leaves only two slots, so the copy
    // is refused; starting at 0 fits and puts d in the last slot.
    std::vector<SerializableDictionary<std::string, int>::KeyValuePair> three(3);
    dict.Add("d", 4);
    try {
        dict.CopyTo(&three, 1);
        // FAIL records the failure and returns; it does not throw, so the catch below cannot
        // swallow it.
        FAIL();
    } catch (const Engine::BadArgument& e) {
        EXPECT_STREQ(e.what(), "The destination array has fewer elements than the collection.");
    }
    // A negative start and a missing destination are told apart by the type of the exception.
    EXPECT_THROW(dict.CopyTo(&three, -1), Engine::ArgumentOutOfRange);
    EXPECT_THROW(dict.CopyTo(nullptr, 0), Engine::BadArgument);
    dict.CopyTo(&three, 0);
    EXPECT_EQ(three[2].Key, "d");
}

}  // namespace
