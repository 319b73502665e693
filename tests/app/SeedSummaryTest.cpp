// The figures of seeded simulation runs, read off their series.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/bramblewick/SeedSummary.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace Bramblewick::Autoplay;
namespace fs = std::filesystem;

// As the game writes it: the minions' juice so far is a total, not a level.
constexpr const char* kHeader =
    "seconds,coins,juice,backpack,minion_juice,MoveSpeed,Home,minions,tutorial,event\n";

class SeedSummaryTest : public ::testing::Test {
protected:
    SeedSummaryTest() : folder(Testing::ScratchFolder("seeds")) { fs::create_directories(folder); }
    ~SeedSummaryTest() override { fs::remove_all(folder); }
    std::string Write(const std::string& name, const std::string& rows) {
        const std::string path = (folder / name).string();
        std::ofstream(path) << rows;
        return path;
    }
    fs::path folder;
};

TEST_F(SeedSummaryTest, ReadsTheTutorialTheLongestWaitAfterItAndEachFirstLevel) {
    // The tutorial ends at minute 2; purchases at 1 (before it), 3 and 7;
    // the run ends at 8: the longest wait after it is 3 to 7. The home
    // jumps two levels in one row.
    const std::string path = Write("run.csv", std::string(kHeader) +
                                                  "0,10,0,0,0,0,0,0,0,start\n"
                                                  "60,5,0,0,0,1,0,0,0,MoveSpeed 1\n"
                                                  "120,5,0,0,0,1,0,0,1,\n"
                                                  "180,1,0,0,0,1,2,1,1,Home 2\n"
                                                  "420,0,0,0,40,2,2,1,1,MoveSpeed 2\n"
                                                  "480,9,0,0,95,2,2,1,1,quit\n");
    std::string error;
    const auto figures = ReadRunFigures(path, error);
    ASSERT_TRUE(figures) << error;
    EXPECT_DOUBLE_EQ(*figures->tutorialDone, 2.0);
    EXPECT_DOUBLE_EQ(*figures->longestWait, 4.0);
    const std::vector<std::pair<std::string, double>> reached = {{"MoveSpeed 1", 1.0},
                                                                 {"MoveSpeed 2", 7.0},
                                                                 {"Home 1", 3.0},
                                                                 {"Home 2", 3.0},
                                                                 {"minions 1", 3.0}};
    EXPECT_EQ(figures->firstReached, reached);
}

TEST_F(SeedSummaryTest, NamesWhatIsNotASeries) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    for (const Case& c :
         {Case{"a,b\n", "line 1"},
          Case{"seconds,coins,juice,backpack,minions,tutorial,event\n1,2\n", "line 2 has 2 fields"},
          Case{"seconds,coins,juice,backpack,minions,tutorial,event\n"
               "x,0,0,0,0,0,\n",
               "line 2: \"x\""}}) {
        std::string error;
        EXPECT_FALSE(ReadRunFigures(Write("bad.csv", c.text), error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(SeedSummaryTest, SumsUpRunsAsMedianAndRange) {
    auto run = [](double done, double wait, std::vector<std::pair<std::string, double>> at) {
        RunFigures figures;
        figures.tutorialDone = done;
        figures.longestWait = wait;
        figures.firstReached = std::move(at);
        return figures;
    };
    const std::string text = Summarise({run(3.0, 2.0, {{"Home 1", 4.0}}),
                                        run(5.0, 1.0, {{"Home 1", 6.0}, {"Home 2", 9.0}}),
                                        run(4.0, 4.0, {{"Home 1", 5.0}})});
    EXPECT_NE(
        text.find("tutorial done at minute                median    4.0  range   3.0 to   5.0"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "longest wait after it                  median    2.0  range   1.0 to   4.0 minutes"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "Home 2 first at minute                 median    9.0  range   9.0 to   9.0  (in 1 "
            "of 3 runs)"),
        std::string::npos)
        << text;
    EXPECT_EQ(SeedFile("out/balance.csv", 3), "out/balance-seed3.csv");
    EXPECT_EQ(SeedFile("a.b/run", 2), "a.b/run-seed2");
}

}  // namespace
