// Currencies, accounts and transactions; the economic component and rewards.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ProfileFixture.h"

namespace {

using namespace Zembrin::Tessel::Economics;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Rewards::CurrencyReward;
using Zembrin::Tessel::Backbone::Users::Rewards::UserRewardsCollection;

using Testing::FailureOf;

// A transaction that records what its handlers saw.
struct Watched {
    // Filled in the order the handlers run, so comparing the whole list checks both which handlers
    // ran and their order.
    std::vector<std::string> calls;
    // The handlers capture this object's address, so it has to outlive the transaction it makes
    // and the copies of that transaction.
    Transaction Make(TransactionKind kind, Currency* currency, uint32_t volume) {
        Engine::Event<TransactionStatus> status;
        status += Engine::Delegate<TransactionStatus>::Kept([this](TransactionStatus s) {
            // The status is recorded by its number: the tables below expect 1 for a success and 2
            // for a failure.
            calls.push_back("status " + std::to_string(static_cast<int>(s)));
        });
        Engine::Event<> ok, failed;
        ok += Engine::Delegate<>::Kept([this] { calls.push_back("succeed"); });
        failed += Engine::Delegate<>::Kept([this] { calls.push_back("failed"); });
        return Transaction(kind, CurrencyVolume(currency, volume), std::move(status), std::move(ok),
                           std::move(failed));
    }
};

class EconomyTest : public Testing::ProfileFixture {
protected:
    // The currencies come from the test data and are held as plain pointers; the tests compare
    // them by address and never delete them.
    EconomyTest() : Testing::ProfileFixture("economy") {
        gold = database.Load<Currency>("Gold.json");
        juice = database.Load<Currency>("Juice.json");
        gems = database.Load<Currency>("Gems.json");
    }
    static EconomicAccount Account(std::vector<CurrencyAccount> accounts) {
        return EconomicAccount(std::move(accounts));
    }
    // Gives the accounts' present order as currency pointers, since processing a transaction
    // rearranges them.
    std::vector<Currency*> Order(const EconomicAccount& account) {
        std::vector<Currency*> order;
        for (const auto& a : account.Accounts()) {
            order.push_back(a.GetCurrency());
        }
        return order;
    }

    Currency* gold;
    Currency* juice;
    Currency* gems;
};

// Each row gets its own account and recorder, so no balance or call carries over to the next one.
TEST_F(EconomyTest, CurrencyAccountProcessingRules) {
    struct Case {
        const char* name;
        uint32_t balance;
        TransactionKind kind;
        Currency* currency;
        uint32_t volume;
        uint32_t after;
        const char* failure;  // null: succeeds
        std::vector<std::string> calls;
    };
    const auto W = TransactionKind::Withdraw;
    const auto D = TransactionKind::Deposit;
    // Balances are 32-bit and unsigned, so the largest is 4294967295 and one more would wrap to 0.
    const uint32_t max = std::numeric_limits<uint32_t>::max();
    const std::vector<std::string> ok{"status 1", "succeed"};
    const std::vector<std::string> bad{"status 2", "failed"};
    // The rows sit on both sides of each limit. Withdrawing 30 from 30 leaves 0 while 31 is
    // refused; from one below the largest balance a deposit of 1 fits and 2 does not. A refused
    // row keeps its balance, and its status handler still runs before the failure handler.
    for (const auto& c : std::vector<Case>{
             {"withdraw all", 30, W, gold, 30, 0, nullptr, ok},
             {"withdraw nothing", 30, W, gold, 0, 30, nullptr, ok},
             {"deposit nothing", 30, D, gold, 0, 30, nullptr, ok},
             {"deposit", 30, D, gold, 12, 42, nullptr, ok},
             {"withdraw too much", 30, W, gold, 31, 30, "Insufficient funds", bad},
             {"other currency", 30, D, juice, 1, 30, "Transaction currency mismatch", bad},
             {"past the largest balance", max - 1, D, gold, 2, max - 1, "Balance limit reached",
              bad},
             {"up to the largest balance", max - 1, D, gold, 1, max, nullptr, ok}}) {
        CurrencyAccount account(gold, c.balance);
        Watched w;
        Transaction t = w.Make(c.kind, c.currency, c.volume);
        const std::string failure = FailureOf([&] { account.Process(t); });
        // FailureOf returns the exception's text, or a fixed phrase when nothing was thrown, so
        // one comparison covers both kinds of row.
        EXPECT_EQ(failure, c.failure ? c.failure : "(nothing thrown)") << c.name;
        EXPECT_EQ(account.Amount(), c.after) << c.name;
        EXPECT_EQ(w.calls, c.calls) << c.name;
        EXPECT_TRUE(t.IsPending()) << c.name;  // the caller's copy never changes
    }
}

TEST_F(EconomyTest, TransactionStatusChangesOnce) {
    Transaction t(TransactionKind::Deposit, gold, 1);
    // Pending is where a transaction starts, never a status it can be given, even while it is
    // still pending.
    EXPECT_EQ(FailureOf([&] { t.SetStatus(TransactionStatus::Pending); }),
              "Transaction can not be marked as Pending");
    t.MarkAsSucceed();
    EXPECT_TRUE(t.IsSucceed() && t.IsCompleted());
    EXPECT_EQ(FailureOf([&] { t.MarkAsFailed(); }), "Transaction is completed");
    // The completed transaction is refused before the balance is touched, so the 5 stays 5.
    CurrencyAccount account(gold, 5);
    EXPECT_EQ(FailureOf([&] { account.ProcessInPlace(t); }), "Transaction is already completed");
    EXPECT_EQ(account.Amount(), 5u);
}

TEST_F(EconomyTest, EconomicAccountMovesTheProcessedAccountLast) {
    auto account = Account({{gold, 50}, {juice, 5}});
    int processed = 0;
    account.TransactionProcessed() += Engine::Delegate<>::Kept([&] { ++processed; });
    account.Process(Transaction(TransactionKind::Deposit, gold, 10));
    EXPECT_EQ(Order(account), (std::vector<Currency*>{juice, gold}));
    EXPECT_EQ(account[*gold], 60u);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(account.GetState().accountStates.back().currencyId, gold->GetId());

    Watched w;
    EXPECT_EQ(FailureOf([&] { account.Process(w.Make(TransactionKind::Withdraw, juice, 6)); }),
              "Transaction can not be proceed successful");
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(Order(account), (std::vector<Currency*>{juice, gold}));
    EXPECT_EQ(processed, 1);
    EXPECT_THROW(account.Process(Transaction(TransactionKind::Deposit, gems, 1)),
                 Engine::InvalidOperation);
    EXPECT_TRUE(account.OverlapsVolume({juice, 5}));
    EXPECT_FALSE(account.OverlapsVolume({juice, 6}));
    EXPECT_FALSE(account.OverlapsVolume({gems, 0}));
}

TEST_F(EconomyTest, EveryDepositPathRefusesToWrapAround) {
    const uint32_t max = std::numeric_limits<uint32_t>::max();
    auto account = Account({{juice, max - 10}});
    // The balance is 10 below the largest, so 11 more would wrap to 0; the 10 that follow fit
    // exactly.
    EXPECT_EQ(FailureOf([&] { account.Process(Transaction(TransactionKind::Deposit, juice, 11)); }),
              "Transaction can not be proceed successful");
    EXPECT_EQ(account[*juice], max - 10);
    account.Process(Transaction(TransactionKind::Deposit, juice, 10));
    EXPECT_EQ(account[*juice], max);
}

// Lookup, processing and restoring each take the first match. The deposit turns the first entry
// from 1 into 11 and moves it to the back, leaving 2 and 11; the restored 7 then lands on the
// entry that held 2, as that one is now in front.
TEST_F(EconomyTest, TwoEntriesForOneCurrencyUseTheFirst) {
    auto account = Account({{gold, 1}, {gold, 2}});
    EXPECT_EQ(account[*gold], 1u);
    account.Process(Transaction(TransactionKind::Deposit, gold, 10));
    EXPECT_EQ(account.Accounts()[0].Amount(), 2u);
    EXPECT_EQ(account.Accounts()[1].Amount(), 11u);
    EconomicAccountState state;
    state.accountStates = {CurrencyAccountState(gold->GetId(), 7)};
    state.Paste(account, nullptr);
    EXPECT_EQ(account.Accounts()[0].Amount(), 7u);
}

TEST_F(EconomyTest, RecordsOfUnheldCurrenciesAreKeptAndWrittenLast) {
    auto account = Account({{gold, 1}, {juice, 2}});
    EconomicAccountState saved;
    saved.accountStates = {CurrencyAccountState(gems->GetId(), 9),
                           CurrencyAccountState(juice->GetId(), 20)};
    int restored = 0;
    account.TransactionProcessed() += Engine::Delegate<>::Kept([&] { ++restored; });
    saved.Paste(account, nullptr);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(account[*juice], 20u);
    EXPECT_EQ(account[*gold], 1u);  // no record: keeps its balance
    const auto again = account.GetState().accountStates;
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].currencyId, gems->GetId());
    EXPECT_EQ(again[2].amount, 9u);
    CurrencyAccount goldAccount(gold, 0);
    EXPECT_EQ(
        FailureOf([&] { CurrencyAccountState(juice->GetId(), 3).Paste(goldAccount, nullptr); }),
        "Identifiers mismatch");
}

TEST_F(EconomyTest, TheComponentStartsFromACopyOfTheTemplate) {
    auto economy = Current()->GetComponent<EconomicComponent>();
    auto* creator = economy->SpecificModel();
    EXPECT_EQ((*economy)[*gold], 100u);
    int processed = 0;
    economy->TransactionProcessed() += Engine::Delegate<>::Kept([&] { ++processed; });
    economy->Process(Transaction(TransactionKind::Withdraw, gold, 30));
    economy->Process(Transaction(TransactionKind::Deposit, juice, 5));
    EXPECT_EQ(processed, 2);
    EXPECT_EQ(creator->Account()[*gold], 100u);  // the template is untouched
    EXPECT_THROW(economy->Process(Transaction(TransactionKind::Withdraw, gold, 71)),
                 Engine::OperationCancelled);
    EXPECT_EQ(processed, 2);
    EXPECT_EQ((*economy)[*gold], 70u);

    UserRewardsCollection rewards;
    rewards.AddReward(std::make_shared<CurrencyReward>(juice, 10));
    rewards.AddReward(std::make_shared<CurrencyReward>(juice, 5));
    rewards.ApplyReward(*Current());
    EXPECT_EQ((*economy)[*juice], 20u);
}

TEST_F(EconomyTest, BalancesSurviveSavingWithTheProfile) {
    // The carrier's stand-in profile is not the player's until the manager
    // has read the save: the page and the screens wait for that.
    EXPECT_TRUE(Current());
    EXPECT_FALSE(Carrier().ProfileRead);
    auto* scene = StartGame();
    EXPECT_TRUE(Carrier().ProfileRead);
    auto economy = Current()->GetComponent<EconomicComponent>();
    economy->Process(Transaction(TransactionKind::Deposit, juice, 40));
    economy->Process(Transaction(TransactionKind::Withdraw, gold, 1));
    StopGame(scene);
    scene = StartGame();
    auto loaded = Current()->GetComponent<EconomicComponent>();
    EXPECT_NE(loaded, economy);
    EXPECT_EQ((*loaded)[*juice], 40u);
    EXPECT_EQ((*loaded)[*gold], 99u);
    // Records are applied in place: the fresh account keeps the template's order.
    EXPECT_EQ(loaded->Account.Accounts().front().GetCurrency(), gold);
    StopGame(scene);
}

// When the profile reaches the disk: a change of a balance that a player
// would miss is written at the end of its frame, once however many the frame
// made; juice by the berry waits for the periodic save, which writes only a
// profile that changed.
class ProfileWritesTest : public EconomyTest {
protected:
    ProfileWritesTest() {
        landed = 0;
        Engine::SetFileWrittenHook(&Landed);
    }
    ~ProfileWritesTest() override {
        Stop();  // before the assets go, should a check have ended the test early
        Engine::SetFileWrittenHook(nullptr);
    }
    void Stop() {
        if (scene) {
            StopGame(std::exchange(scene, nullptr));
        }
    }

    // Counted on the writer's thread as each main.save lands.
    static inline std::atomic<int> landed{0};
    static void Landed(const std::string& path) {
        if (path.ends_with("/main.save")) {
            ++landed;
        }
    }

    Zembrin::Tessel::Backbone::Users::UserManager& Manager() {
        return *scene->Find("Profile")
                    ->GetComponent<Zembrin::Tessel::Backbone::Users::UserManager>();
    }
    EconomicComponent& Economy() { return *Current()->GetComponent<EconomicComponent>(); }
    void Process(TransactionKind kind, Currency* currency, uint32_t volume) {
        Economy().Process(Transaction(kind, currency, volume));
    }
    // Frames, then waits until what they handed to the disk is there.
    void Land(int frames = 1, float seconds = 1.0f / 60.0f) {
        Frames(frames, seconds);
        Manager().FinishWriting();
    }
    // The balance of `currency` in the file, read as the next start reads it.
    uint32_t Saved(Currency* currency) {
        if (!Engine::FileExists(SavePath())) {
            ADD_FAILURE() << "no save";
            return 0;
        }
        auto user =
            Carrier().DefaultUserCreator()->Create<Zembrin::Tessel::Backbone::Users::User>();
        user->SetState(Zembrin::Tessel::StateSaver::LoadMainLocalState<
                           Zembrin::Tessel::BackBone::ContentBase::Saveable::State>(),
                       database.Load<Zembrin::Tessel::Backbone::ContentTable>("Table.json"));
        return (*user->GetComponent<EconomicComponent>())[*currency];
    }

    Engine::Scene* scene = nullptr;
};

TEST_F(ProfileWritesTest, ProgressIsOnDiskAtTheEndOfItsFrameInOneWrite) {
    struct Step {
        TransactionKind kind;
        const char* currency;
        uint32_t volume;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // all in one frame
        int writes;
        uint32_t gold, juice;  // in the file after the frame
    };
    const auto W = TransactionKind::Withdraw, D = TransactionKind::Deposit;
    const Case cases[] = {
        {"a purchase", {{W, "gold", 10}}, 1, 90, 0},
        {"three purchases", {{W, "gold", 10}, {W, "gold", 5}, {W, "gold", 1}}, 1, 84, 0},
        {"a free purchase", {{W, "gold", 0}}, 1, 100, 0},
        {"an exchange", {{D, "juice", 25}, {W, "juice", 20}, {D, "gold", 2}}, 1, 102, 5},
        {"a gift", {{D, "gold", 35}}, 1, 135, 0},
        {"berries", {{D, "juice", 2}, {D, "juice", 2}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SavePath());
        scene = StartGame();
        Land();
        landed = 0;
        for (const Step& step : c.steps) {
            Process(step.kind, std::string(step.currency) == "gold" ? gold : juice, step.volume);
        }
        EXPECT_FALSE(Engine::FileExists(SavePath()));  // not before the frame's end
        Land();
        EXPECT_EQ(landed, c.writes);
        if (c.writes > 0) {
            EXPECT_EQ(Saved(gold), c.gold);
            EXPECT_EQ(Saved(juice), c.juice);
        } else {
            EXPECT_FALSE(Engine::FileExists(SavePath()));
        }
        Stop();
    }
}

TEST_F(ProfileWritesTest, ThePeriodicSaveWritesOnlyAChangedProfile) {
    scene = StartGame();
    Process(TransactionKind::Deposit, juice, 2);  // a berry
    Land(29, 1.0f);
    EXPECT_EQ(landed, 0);
    Land(1, 1.0f);  // 30 s of play
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(Saved(juice), 2u);
    Land(60, 1.0f);  // two more periods, nothing changed
    EXPECT_EQ(landed, 1);
    Process(TransactionKind::Deposit, juice, 2);
    Land(29, 1.0f);
    EXPECT_EQ(landed, 1);
    // A purchase writes at once, the berry with it, and the period starts again.
    Process(TransactionKind::Withdraw, gold, 1);
    Land();
    EXPECT_EQ(landed, 2);
    EXPECT_EQ(Saved(juice), 4u);
    Land(29, 1.0f);
    EXPECT_EQ(landed, 2);
    Stop();  // the profile manager's last save
    EXPECT_EQ(landed, 3);
}

// A write that cannot be made is an error naming the file and the reason,
// and it does not count as written: the next save writes again, however
// little changed, and a write that goes through ends the failure.
TEST_F(ProfileWritesTest, AFailedWriteIsAnErrorAndTheNextSaveWritesAgain) {
    using Zembrin::Tessel::Backbone::Users::SaveWrites;
    scene = StartGame();
    Land();
    const std::string temporary = SavePath() + ".tmp";
    std::filesystem::create_directories(temporary);  // the write cannot start
    int told = 0;
    auto count = Engine::Delegate<>::Kept([&] { ++told; });
    Carrier().WritesChanged() += count;
    Process(TransactionKind::Withdraw, gold, 1);
    Land();
    EXPECT_EQ(landed, 0);
    EXPECT_TRUE(log.Sink().Contains(
        Engine::LogLevel::Error,
        "The progress could not be saved: Unable to write \"" + temporary + "\": Is a directory"));
    const SaveWrites& writes = Carrier().Writes;
    EXPECT_EQ(writes.failedInARow, 1);
    EXPECT_EQ(writes.failedFile, temporary);
    EXPECT_EQ(writes.reason, "Is a directory");
    EXPECT_NE(Engine::Application::SaveFailure(), std::nullopt);
    EXPECT_EQ(told, 1);

    // Still blocked: the periodic save tries the same profile again.
    Land(30, 1.0f);
    EXPECT_EQ(writes.failedInARow, 2);
    // Free: the next periodic save writes it, though nothing changed since.
    std::filesystem::remove(temporary);
    Land(29, 1.0f);
    EXPECT_EQ(landed, 0);
    Land(1, 1.0f);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(Saved(gold), 99u);
    EXPECT_EQ(writes.failedInARow, 0);
    EXPECT_EQ(Engine::Application::SaveFailure(), std::nullopt);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Message, "saved again"));
    EXPECT_EQ(told, 3);
    // Written whole, the same profile is not written again.
    Land(30, 1.0f);
    EXPECT_EQ(landed, 1);
    Carrier().WritesChanged() -= count;
}

// A write killed between its end and its rename left the newer save whole
// beside the old one: it takes the old one's place, with the purchase in it.
TEST_F(ProfileWritesTest, AWholeWriteLeftBesideTheSaveTakesItsPlace) {
    scene = StartGame();
    Process(TransactionKind::Deposit, gold, 100);
    Land();
    const std::string older = Engine::ReadAllText(SavePath());
    Process(TransactionKind::Withdraw, gold, 30);
    Land();
    Stop();
    const std::string temporary = SavePath() + ".tmp";
    std::filesystem::rename(SavePath(), temporary);
    std::ofstream(SavePath()) << older;
    ASSERT_EQ(Saved(gold), 200u);
    scene = StartGame();
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(Economy()[*gold], 170u) << "the purchase in the whole write is kept";
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
}

// What a killed write left beside the save is removed as the game starts;
// a folder in its place, on which every write would fail, is named.
TEST_F(ProfileWritesTest, AnUnfinishedWriteIsRemovedAtStartAndABlockedOneNamed) {
    const std::string temporary = SavePath() + ".tmp";
    std::ofstream(temporary) << R"({"id":{"_gu)";
    scene = StartGame();
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
    Stop();
    std::filesystem::create_directories(temporary);
    scene = StartGame();
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error,
                                    "Unable to remove \"" + temporary + "\": Is a directory"));
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
    std::filesystem::remove(temporary);
}

}  // namespace
