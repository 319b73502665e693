// What the minions bring while the player is away, on the game's own
// profile and its hut's rates: whole minutes at the hut level's juice a
// minute, up to the cap, nothing for a clock moved back, without a hut or
// during the tutorial; counted once, and paid once when taken.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/RegisterGameTypes.h"
#include "game/buildings/AwayEarnings.h"
#include "game/buildings/Buildings.h"
#include "tests/support/SaveFiles.h"

namespace {

using Zembrin::Bramblewick::Content::Buildings::MinionBuildingCreator;
using Zembrin::Bramblewick::Users::AwayEarnings::AwayEarningsComponent;
using Zembrin::Bramblewick::Users::AwayEarnings::AwayOffer;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::Backbone::Saveable;
using Zembrin::Tessel::Backbone::Users::User;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
using Zembrin::Tessel::Economics::Currency;
using Serializer = ::Tessel::Core::Backbone::Serializer;

constexpr double kLeftAt = 1.8e9;  // a calendar moment in 2027

Engine::AssetDatabase& Assets() {
    static Engine::AssetDatabase* assets = [] {
        Zembrin::Bramblewick::RegisterGameTypes();
        return new Engine::AssetDatabase(BRAMBLEWICK_ASSETS_DIR);
    }();
    return *assets;
}

// The hut's juice a minute at a level, as its level table says.
double HutRate(uint32_t level) {
    return Assets()
        .Load<MinionBuildingCreator>("buildings/MinionHut.json")
        ->LevelsData()
        .at(level)
        .AwayJuicePerMinute();
}

struct AwayCase {
    const char* name;
    uint32_t hut;  // its level; 0: not built
    bool tutorialDone;
    double awaySeconds;  // from leaving to the next start, by the calendar
    uint32_t minutes;    // counted
};

void PrintTo(const AwayCase& c, std::ostream* os) {
    *os << c.name;
}

class AwayEarnings : public ::testing::TestWithParam<AwayCase> {
protected:
    std::shared_ptr<User> Player(uint32_t hut, bool tutorialDone) {
        auto* carrier = Assets().Load<UserCarrier>("profile/UserCarrier.json");
        carrier->Reset();
        auto user = carrier->Current;
        user->GetComponent<BuildingsComponent>()->MinionBuildings().at(0)->SetLevel(hut);
        if (tutorialDone) {
            user->GetComponent<TutorialComponent>()->MarkAsFinished();
        }
        return user;
    }
    uint32_t Juice(const User& user) {
        return (*user.GetComponent<EconomicComponent>())[*Assets().Load<Currency>(
            "economy/Juice.json")];
    }
};

TEST_P(AwayEarnings, TheMinionsBringTheirLevelsJuiceForWholeMinutesUpToTheCap) {
    const AwayCase& c = GetParam();
    auto user = Player(c.hut, c.tutorialDone);
    auto away = user->GetComponent<AwayEarningsComponent>();
    away->MarkLeft(kLeftAt);

    const AwayOffer offer = away->CountTimeAway(kLeftAt + c.awaySeconds);
    EXPECT_EQ(offer.minutes, c.minutes);
    EXPECT_EQ(offer.juice, static_cast<uint32_t>(std::floor(c.minutes * HutRate(c.hut))));
    EXPECT_EQ(away->LeftAt(), 0.0) << "the moment is forgotten once counted";
    EXPECT_EQ(away->CountTimeAway(kLeftAt + c.awaySeconds + 3600.0), offer)
        << "a second start counts nothing more";

    const uint32_t before = Juice(*user);
    EXPECT_EQ(away->TakeOffer(), offer);
    EXPECT_EQ(Juice(*user), before + offer.juice);
    EXPECT_EQ(away->TakeOffer(), AwayOffer{}) << "paid once";
    EXPECT_EQ(Juice(*user), before + offer.juice);
}

INSTANTIATE_TEST_SUITE_P(Game, AwayEarnings,
                         ::testing::Values(AwayCase{"NotAwayAtAll", 1, true, 0.0, 0},
                                           AwayCase{"UnderAMinute", 1, true, 59.9, 0},
                                           AwayCase{"AFewMinutesAndSomeSeconds", 1, true,
                                                    5 * 60.0 + 42.0, 5},
                                           AwayCase{"HutLevelTwo", 2, true, 10 * 60.0, 10},
                                           AwayCase{"HutLevelThree", 3, true, 10 * 60.0, 10},
                                           AwayCase{"ExactlyTheCap", 3, true, 120 * 60.0, 120},
                                           AwayCase{"PastTheCap", 1, true, 3 * 86400.0, 120},
                                           AwayCase{"ClockMovedBack", 2, true, -3600.0, 0},
                                           AwayCase{"NoHut", 0, true, 3600.0, 0},
                                           AwayCase{"DuringTheTutorial", 1, false, 3600.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rates the table has, so that the cases above show each level's own.
TEST(AwayEarningsRates, RiseWithTheHutsLevelAndAreNothingUnbuilt) {
    EXPECT_EQ(HutRate(0), 0.0);
    EXPECT_GT(HutRate(1), 0.0);
    EXPECT_GT(HutRate(2), HutRate(1));
    EXPECT_GT(HutRate(3), HutRate(2));
}

// An offer not taken (the game was stopped before the tap) stays, and the
// next time away adds to it only up to the cap.
TEST_F(AwayEarnings, AnOfferNotTakenGrowsOnlyUpToTheCap) {
    auto user = Player(1, true);
    auto away = user->GetComponent<AwayEarningsComponent>();
    away->MarkLeft(kLeftAt);
    away->CountTimeAway(kLeftAt + 100 * 60.0);

    // Saved and loaded as at the next start.
    const std::string saved = Serializer::Serialize(user->GetState());
    auto again = Player(1, true);
    again->SetState(Serializer::Deserialize<Saveable::State>(saved),
                    Assets().Load<ContentTable>("profile/ContentTable.json"));
    auto kept = again->GetComponent<AwayEarningsComponent>();
    EXPECT_EQ(kept->Offer().minutes, 100u);
    kept->MarkLeft(kLeftAt + 200 * 60.0);
    const AwayOffer offer = kept->CountTimeAway(kLeftAt + 300 * 60.0);
    EXPECT_EQ(offer.minutes, 120u);
    EXPECT_EQ(offer.juice, static_cast<uint32_t>(std::floor(100 * HutRate(1))) +
                               static_cast<uint32_t>(std::floor(20 * HutRate(1))));
}

// A save from before the minions earned while away has no entry for it: it
// loads whole, with nothing on offer and no moment to count from. A moment
// that cannot be read is taken as none, and the rest of the record stays.
TEST_F(AwayEarnings, OlderSavesAndUnreadableMomentsCountNothing) {
    const std::string userGuid = Assets().Load("profile/UserCreator.json")->Guid();
    const std::string awayGuid = Assets().Load("profile/components/AwayEarnings.json")->Guid();
    struct {
        std::string file;
        bool whole;
        uint32_t offered;
    } const saves[] = {
        {Testing::SaveOf(userGuid, ""), true, 0},
        {Testing::SaveOf(userGuid,
                         Testing::EntryOf(
                             awayGuid, R"({"LeftAt":"soon","OfferedJuice":5,"OfferedMinutes":1})")),
         false, 5}};
    for (const auto& save : saves) {
        auto user = Player(2, true);
        user->SetState(Serializer::Deserialize<Saveable::State>(save.file),
                       Assets().Load<ContentTable>("profile/ContentTable.json"));
        EXPECT_EQ(user->LastLoadLostData(), !save.whole) << save.file;
        auto away = user->GetComponent<AwayEarningsComponent>();
        EXPECT_EQ(away->LeftAt(), 0.0);
        EXPECT_EQ(away->CountTimeAway(kLeftAt + 3600.0).juice, save.offered);
    }
}

}  // namespace
