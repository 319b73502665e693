// Keyed collections: the current key, its saved index, and a model that
// shrinks under a saved choice.
#include "framework/snippets/KeyedCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/serialization/RecordSerializer.h"
#include "tests/support/FailureOf.h"

namespace {

using namespace Zembrin::Tessel::Snippets;
using Collection = KeyedCollection<std::string, int>;

// Each value is its key's index times ten, so a value shows which position was read: red gives 0,
// green 10 and blue 20. No keys give a model without items.
KeyedCollectionModel<std::string, int> Model(const std::vector<std::string>& keys) {
    KeyedCollectionModel<std::string, int> model;
    for (size_t i = 0; i < keys.size(); ++i) {
        model.items.Add(keys[i], static_cast<int>(i) * 10);
    }
    return model;
}

class KeyedCollectionTest : public ::testing::Test {
protected:
    // The counter is attached after the first model is set, so changes counts only what a test
    // itself causes.
    KeyedCollectionTest() {
        collection.SetModel(Model({"red", "green", "blue"}));
        changed =
            collection.CurrentKeyChanged().Add(Engine::Delegate<>::Kept([this] { ++changes; }));
    }
    Collection collection;
    int changes = 0;
    // Declared last and so destroyed first, before the counter and the collection that its
    // subscription refers to.
    Engine::Connection changed;
};

TEST_F(KeyedCollectionTest, TheDefaultKeyUntilAnotherIsChosen) {
    EXPECT_EQ(collection.CurrentKey(), "red");
    EXPECT_EQ(collection.CurrentValue(), 0);
    collection.SetCurrentKey("blue");
    collection.SetCurrentKey("blue");  // the same key tells again
    EXPECT_EQ(collection.CurrentKey(), "blue");
    EXPECT_EQ(collection.CurrentValue(), 20);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Testing::FailureOf([&] { collection.SetCurrentKey("pink"); }),
              "Color is not supported");
    // With three keys the last valid index is 2, so 3 is the first one refused.
    EXPECT_EQ(Testing::FailureOf([&] { collection.SetCurrentKeyByIndex(3); }),
              "Color index is not supported");
    EXPECT_EQ(collection.GetKeys(), (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(collection.GetValues(), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(Testing::FailureOf([] { Model({}).DefaultKey(); }),
              "The keyed collection's model has no items");
}

TEST_F(KeyedCollectionTest, TheSavedIndexComesBackOnlyWhenTheKeysReachIt) {
    collection.SetCurrentKey("green");
    const std::string saved = Engine::ToJson(collection.GetState());
    EXPECT_EQ(saved, R"({"currentColorIndex":1})");
    struct Case {
        int32_t stored;
        std::string key;
        int changes;
    };
    // Index 1 is within the three keys, so green is restored and the change is raised once. -1
    // stands for no choice, and 3 and 7 lie past the last index 2: these keep the default and
    // raise nothing.
    for (const auto& c :
         std::vector<Case>{{1, "green", 1}, {-1, "red", 0}, {3, "red", 0}, {7, "red", 0}}) {
        // A new collection for each case, so that a choice restored by one cannot hide a failure
        // in the next.
        Collection loaded;
        loaded.SetModel(Model({"red", "green", "blue"}));
        int loadedChanges = 0;
        const Engine::Connection counting =
            loaded.CurrentKeyChanged().Add(Engine::Delegate<>::Kept([&] { ++loadedChanges; }));
        Collection::State state;
        state.currentColorIndex = c.stored;
        loaded.SetState(state, nullptr);
        EXPECT_EQ(loaded.CurrentKey(), c.key) << c.stored;
        EXPECT_EQ(loadedChanges, c.changes) << c.stored;
    }
}

// A choice made under a larger model points past a smaller one: it falls
// back to the default key instead of reading past the keys.
TEST_F(KeyedCollectionTest, AChoiceBeyondASmallerModelFallsBackToTheDefault) {
    // Blue is index 2, while the model set next reaches only index 1.
    collection.SetCurrentKey("blue");
    collection.SetModel(Model({"white", "black"}));
    EXPECT_EQ(collection.CurrentKeyIndex(), -1);
    EXPECT_EQ(collection.CurrentKey(), "white");
    EXPECT_EQ(collection.CurrentValue(), 0);

    // Black is index 1 in both models, so the larger one still reaches it.
    collection.SetCurrentKey("black");
    collection.SetModel(Model({"white", "black", "grey"}));  // still reached: kept
    EXPECT_EQ(collection.CurrentKey(), "black");
}

}  // namespace
