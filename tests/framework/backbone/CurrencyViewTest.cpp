// A balance shown in a text: written when the view is made, then at most
// once a frame, at the frame's end, however many transactions the frame has.
#include <gtest/gtest.h>

#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "tests/support/ProfileFixture.h"

namespace {

using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Economics::Currency;
using Zembrin::Tessel::Economics::Transaction;
using Zembrin::Tessel::Economics::TransactionKind;

class CurrencyViewTest : public Testing::ProfileFixture {
protected:
    CurrencyViewTest() : Testing::ProfileFixture("economy") {
        gold = database.Load<Currency>("Gold.json");
    }
    Engine::Text& Load() {
        scene = database.Load<Engine::SceneAsset>("ViewScene.json")->Clone(*world(), true);
        return *scene->Find("HUD/Coins")->GetComponent<Engine::Text>();
    }
    EconomicComponent& Economy() { return *Current()->GetComponent<EconomicComponent>(); }
    void Pay(TransactionKind kind, uint32_t volume) {
        Economy().Process(Transaction(kind, gold, volume));
    }

    Currency* gold;
    Engine::Scene* scene = nullptr;
};

TEST_F(CurrencyViewTest, ThreeChangesInAFrameRewriteTheTextOnceAtItsEnd) {
    Engine::Text& text = Load();
    EXPECT_EQ(text.GetText(), "100");  // written when made
    Frame();
    const uint32_t revision = text.Revision();

    Pay(TransactionKind::Deposit, 5);
    Pay(TransactionKind::Withdraw, 20);
    Pay(TransactionKind::Deposit, 1);
    EXPECT_EQ(text.GetText(), "100");  // not before the frame's end
    Frame();
    EXPECT_EQ(text.GetText(), "86");
    EXPECT_EQ(text.Revision(), revision + 1);
    Frames(3);
    EXPECT_EQ(text.Revision(), revision + 1);  // nothing changed since
}

TEST_F(CurrencyViewTest, AViewMadeAtZeroShowsZeroUntilTheBalanceChanges) {
    Pay(TransactionKind::Withdraw, 100);
    Engine::Text& text = Load();
    EXPECT_EQ(text.GetText(), "0");
    const uint32_t revision = text.Revision();
    Frames(3);
    EXPECT_EQ(text.Revision(), revision);
    Pay(TransactionKind::Deposit, 4294967295u - 1);
    Frame();
    EXPECT_EQ(text.GetText(), "4,294,967,294");  // thousands grouped as the language writes them
}

TEST_F(CurrencyViewTest, ADestroyedViewNoLongerListens) {
    Load();
    Frame();
    world()->DestroyScene(scene);
    // A view still listening would be called here after it is gone (the
    // sanitizer build catches that).
    Pay(TransactionKind::Deposit, 1);
    Frame();
    EXPECT_EQ(Economy()[*gold], 101u);
}

}  // namespace
