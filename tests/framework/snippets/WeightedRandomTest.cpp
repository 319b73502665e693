// Weighted random selection: where a point lands, the modifiers, and draws
// on the engine's seeded source.
#include "framework/snippets/WeightedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "tests/support/FailureOf.h"

namespace {

using namespace Zembrin::Tessel::Snippets;
using Op = ArithmeticalOperation;

WeightedCollection<char> Collection(const std::vector<float>& weights) {
    WeightedCollection<char> collection;
    char content = 'a';
    for (float weight : weights) {
        collection.AddElement(content++, weight);
    }
    return collection;
}

TEST(WeightedCollection, APointLandsOnTheContentWhoseWeightBringsItToZero) {
    const auto collection = Collection({1, 0, 3});
    EXPECT_EQ(collection.TotalWeight(), 4.0f);
    struct Case {
        float point;
        char content;
    };
    for (const auto& c : std::vector<Case>{
             {0.0f, 'a'}, {0.5f, 'a'}, {1.0f, 'a'}, {1.0001f, 'c'}, {2.5f, 'c'}, {4.0f, 'c'}}) {
        EXPECT_EQ(collection[c.point], c.content) << c.point;
    }
    // A zero weight is chosen only first, and only at zero.
    EXPECT_EQ(Collection({0, 1})[0.0f], 'a');
    EXPECT_EQ(Collection({0, 1})[0.25f], 'b');
}

TEST(WeightedCollection, PointsOutsideTheWeightsFail) {
    struct Case {
        std::vector<float> weights;
        float point;
        const char* message;
    };
    for (const auto& c : std::vector<Case>{
             {{1, 0, 3}, -1.0f, "Point target weight can not be negative! Target weight is: -1"},
             {{1, 0, 3},
              5.5f,
              "Point target weight is greater than total weight! Target weight is: 1.5. Total "
              "weight is : 4"},
             {{},
              0.0f,
              "Point target weight is greater than total weight! Target weight is: 0. Total "
              "weight is : 0"},
         }) {
        const auto collection = Collection(c.weights);
        EXPECT_EQ(Testing::FailureOf([&] { (void)collection[c.point]; }), c.message);
    }
}

// Taking every weight off the total one by one rarely leaves exactly zero
// in floats; the point at the total is still the last content that weighs.
TEST(WeightedCollection, APointAtTheTotalIsTheLastContentWithAWeight) {
    struct Case {
        std::vector<float> weights;
        char last;
    };
    std::vector<Case> cases = {
        {{0.1f, 0.1f, 0.1f}, 'c'},
        {{0.1f, 0.7f, 1.1f}, 'c'},
        {{0.1f, 0.2f, 0.4f, 0.0f}, 'c'},
        {{2.0f, 0.0f, 0.0f}, 'a'},
    };
    Engine::Random::Seed(23);
    for (int table = 0; table < 200; ++table) {
        Case random;
        const int count = Engine::Random::Between(1, 9);
        for (int i = 0; i < count; ++i) {
            random.weights.push_back(Engine::Random::Between(0.01f, 10.0f));
        }
        random.last = static_cast<char>('a' + count - 1);
        cases.push_back(random);
    }
    for (const auto& c : cases) {
        const auto collection = Collection(c.weights);
        EXPECT_EQ(collection[collection.TotalWeight()], c.last);
        // Just below the total, rounding may leave a hair over: still inside.
        const float below = std::nextafter(collection.TotalWeight(), 0.0f);
        EXPECT_NO_THROW((void)collection[below]);
    }
}

TEST(WeightModifier, EachOperation) {
    struct Case {
        Op operation;
        float delta, old, result;
    };
    for (const auto& c :
         std::vector<Case>{{Op::Addition, 2, 3, 5},
                           {Op::Subtract, 2, 3, 1},
                           {Op::Multiply, 2, 3, 6},
                           {Op::Divide, 2, 3, 1.5f},
                           {Op::Divide, 0, 3, std::numeric_limits<float>::infinity()}}) {
        EXPECT_EQ(WeightModifier(c.operation, c.delta).ModifyWeight(c.old), c.result);
    }
    EXPECT_EQ(Testing::FailureOf([] { WeightModifier(Op{3}, 1).ModifyWeight(1); }),
              "Such kind of operations is not implemented!");
}

// One element per entry, each loading its entry.
class TestSettings final : public RandomiserSettings<std::string> {
public:
    using RandomiserSettings::RandomiserSettings;
    std::vector<std::shared_ptr<IWeightedElement<std::string>>> CreateElements() const override {
        std::vector<std::shared_ptr<IWeightedElement<std::string>>> elements;
        for (const auto& settings : ElementsSettings()) {
            auto element = std::make_shared<WeightedElement<std::string>>();
            element->LoadSettings(settings);
            elements.push_back(element);
        }
        return elements;
    }
};

TEST(Randomiser, StaticModifiersOnLoadDynamicOnesForOneDraw) {
    const TestSettings settings({
        {WeightedContent<std::string>("berry", 3), true, WeightModifier(Op::Multiply, 2)},
        {WeightedContent<std::string>("leaf", 1), true, WeightModifier()},
        {WeightedContent<std::string>("stone", 5), false, WeightModifier()},
    });
    Randomiser<std::string> randomiser;
    randomiser.LoadSettings(settings);
    EXPECT_EQ(randomiser.Elements()[0]->CurrentWeight(), 6.0f);
    EXPECT_EQ(randomiser.GetCollection().TotalWeight(), 7.0f);  // the inactive stone left out

    const std::vector<WeightedElementModifier<std::string>> dynamic = {
        {"berry", WeightModifier(Op::Subtract, 1)},
        {"stone", WeightModifier(Op::Addition, 100)},
    };
    const auto modified = randomiser.GetCollectionWithModifiers(dynamic);
    EXPECT_EQ(modified.TotalWeight(), 6.0f);
    EXPECT_EQ(modified[5.0f], "berry");
    EXPECT_EQ(modified[5.5f], "leaf");
    EXPECT_EQ(randomiser.Elements()[0]->CurrentWeight(), 6.0f);
    EXPECT_EQ(
        randomiser.Elements()[0]->GetCurrentWeightWithModifiers({WeightModifier(Op::Subtract, 1)}),
        5.0f);
}

// Seeded, the draws follow the weights; a weight of zero is never drawn.
TEST(Randomiser, DrawsFollowTheWeights) {
    const TestSettings settings({
        {WeightedContent<std::string>("a", 1), true, WeightModifier()},
        {WeightedContent<std::string>("never", 0), true, WeightModifier()},
        {WeightedContent<std::string>("c", 3), true, WeightModifier()},
    });
    Randomiser<std::string> randomiser;
    randomiser.LoadSettings(settings);
    Engine::Random::Seed(5);
    int as = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string drawn = randomiser.GetRandomContent();
        ASSERT_NE(drawn, "never");
        as += drawn == "a";
    }
    EXPECT_GT(as, 800);
    EXPECT_LT(as, 1200);

    Randomiser<std::string> empty;
    EXPECT_THROW(empty.GetRandomContent(), Engine::IndexOutOfRange);
}

}  // namespace
