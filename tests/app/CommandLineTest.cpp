/*
 * Runs the game's command line parser on argument lists and checks the options it returns, the
 * errors it reports and the help text. A successful parse yields a value to look into; a refused
 * one yields none and leaves its reason in the error string passed in, so the tests check the
 * result before reading it. The good cases also pin the defaults and what one option implies for
 * others. The refused ones look only for a telling part of the message, and the last test ties the
 * parser's options to the help.
 */
#include "app/bramblewick/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Bramblewick::ParseCommandLine;

TEST(CommandLine, ReadsEveryOption) {
    std::string error;
    auto cl =
        ParseCommandLine({"--headless", "--frames", "90", "--data-dir", "/tmp/x", "--fast"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_TRUE(cl->fast);
    EXPECT_EQ(cl->frames, 90);
    EXPECT_EQ(cl->dataDir, "/tmp/x");
    EXPECT_FALSE(cl->help);
    EXPECT_FALSE(cl->drag);

    // Frame numbers that were not given read as -1, which cannot be mistaken for a real frame, as
    // those start at zero or later.
    EXPECT_EQ(cl->liftAfter, -1);

    cl = ParseCommandLine({"--drag", "0.5,0.7,1,0", "--lift", "80"}, error);
    ASSERT_TRUE(cl && cl->drag) << error;
    EXPECT_EQ(*cl->drag, (std::array<float, 4>{0.5f, 0.7f, 1.0f, 0.0f}));
    EXPECT_EQ(cl->liftAfter, 80);
    EXPECT_EQ(cl->holdAt, -1);

    cl = ParseCommandLine({"--hold-at", "4620"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->holdAt, 4620);

    // Taps may be repeated and keep their order. The part after @ is the frame; without it the tap
    // falls on frame 100.
    cl = ParseCommandLine({"--tap", "0.9,0.05", "--tap", "0.25,0.5@240"}, error);
    ASSERT_TRUE(cl) << error;
    ASSERT_EQ(cl->taps.size(), 2u);
    EXPECT_FLOAT_EQ(cl->taps[0].x, 0.9f);
    EXPECT_FLOAT_EQ(cl->taps[0].y, 0.05f);
    EXPECT_EQ(cl->taps[0].frame, 100);
    EXPECT_FLOAT_EQ(cl->taps[1].x, 0.25f);
    EXPECT_EQ(cl->taps[1].frame, 240);

    EXPECT_FALSE(cl->analyticsUrl);

    cl = ParseCommandLine({"--analytics-url", "https://events.example.org/in"}, error);
    ASSERT_TRUE(cl && cl->analyticsUrl) << error;
    EXPECT_EQ(*cl->analyticsUrl, "https://events.example.org/in");

    cl = ParseCommandLine({"--autoplay", "--minutes", "2.5", "--csv", "run.csv"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->autoplay);
    // Playing by itself changes neither the window nor the speed; only --simulate brings those
    // along.
    EXPECT_FALSE(cl->headless || cl->fast || cl->simulate);
    EXPECT_DOUBLE_EQ(cl->minutes, 2.5);
    EXPECT_EQ(cl->csvPath, "run.csv");

    // A simulation is the bot, headless and fast, for its minutes.
    cl = ParseCommandLine({"--simulate", "30", "--csv", "balance.csv"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->simulate && cl->autoplay && cl->headless && cl->fast);
    EXPECT_DOUBLE_EQ(cl->minutes, 30.0);
    EXPECT_EQ(cl->seeds, 1);
    // This checks that the optional is empty, not that it holds false: the option was not given,
    // which differs from --no-watch-assets below.
    EXPECT_FALSE(cl->watchAssets);

    // What-if: the fields as the asset checker names them, "fields." taken
    // as said where it is left out.
    cl = ParseCommandLine({"--simulate", "30", "--csv", "b.csv", "--seeds", "5", "--set",
                           "buildings/Home.json._levelsData[1]._passPrice.Volume=30", "--set",
                           "outfits/Bubble.json.fields._price.Volume=", "--set",
                           "templates/Tree.json.root.name=Big tree=2"},
                          error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->seeds, 5);
    ASSERT_EQ(cl->settings.size(), 3u);
    // The asset ends at .json, the field runs from there to the first equals sign, and the value
    // is the rest. So the value "Big tree=2" keeps its own equals sign, and an empty value is
    // allowed.
    EXPECT_EQ(cl->settings[0].asset, "buildings/Home.json");
    EXPECT_EQ(cl->settings[0].field, "fields._levelsData[1]._passPrice.Volume");
    EXPECT_EQ(cl->settings[0].value, "30");
    EXPECT_EQ(cl->settings[1].field, "fields._price.Volume");
    EXPECT_EQ(cl->settings[1].value, "");
    // A path starting at root stays as it is; "fields." is put only before a path such as
    // _levelsData that has neither start.
    EXPECT_EQ(cl->settings[2].field, "root.name");
    EXPECT_EQ(cl->settings[2].value, "Big tree=2");

    cl = ParseCommandLine({"--no-watch-assets"}, error);
    ASSERT_TRUE(cl && cl->watchAssets) << error;
    EXPECT_FALSE(*cl->watchAssets);
    cl = ParseCommandLine({"--headless", "--watch-assets"}, error);
    ASSERT_TRUE(cl && cl->watchAssets) << error;
    EXPECT_TRUE(*cl->watchAssets);

    cl = ParseCommandLine({"--monkey", "--minutes", "3", "--seed", "18446744073709551615"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->monkey);
    EXPECT_FALSE(cl->autoplay);
    // This is 2 to the 64th less 1, the largest unsigned 64-bit number; a parser going through a
    // signed type or a double would lose it.
    EXPECT_EQ(cl->seed, 18446744073709551615u);
    cl = ParseCommandLine({"--monkey"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->seed, 1u);
    EXPECT_FALSE(cl->HeadlessScreen());  // the design's own screen

    // Headless, a window's size is the screen the interface is laid out on.
    cl = ParseCommandLine({"--headless", "--window", "390x844"}, error);
    // The size is width by height, and it is there only when --window was given: the --monkey run
    // above has none.
    ASSERT_TRUE(cl && cl->HeadlessScreen()) << error;
    EXPECT_EQ(*cl->HeadlessScreen(), (std::array<int, 2>{390, 844}));
}

TEST(CommandLine, BadArgumentsAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Quoted text in the second column means the error has to repeat the value it refused. Numbers
    // must be used up whole, so 12x and a trailing comma fail, and positions must lie from 0 to 1,
    // so 1.5 does too. The rest are options that need a partner, as --seed needs --monkey, or that
    // exclude each other.
    for (const auto& c : std::vector<Case>{
             {{"--frames"}, "--frames needs a value"},
             {{"--frames", "ten"}, "\"ten\""},
             {{"--frames", "-3"}, "\"-3\""},
             {{"--frames", "12x"}, "\"12x\""},
             {{"--hold-at", "-1"}, "--hold-at expects a whole number"},
             {{"--data-dir", ""}, "--data-dir"},
             {{"--drag", "0.5,0.5,0.5"}, "\"0.5,0.5,0.5\""},
             {{"--drag", "0.5,0.5,0.5,2"}, "fractions"},
             {{"--drag", "0.5,0.5,0.5,0.5,"}, "--drag"},
             {{"--tap", "0.5"}, "\"0.5\""},
             {{"--tap", "0.5,1.5"}, "--tap"},
             {{"--tap", "0.5,0.5@"}, "--tap"},
             {{"--tap", "0.5,0.5x"}, "--tap"},
             {{"--lift", "soon"}, "--lift expects"},
             {{"--minutes", "0"}, "\"0\""},
             {{"--minutes", "soon"}, "game minutes"},
             {{"--simulate", "-5"}, "\"-5\""},
             {{"--simulate", "30"}, "--simulate needs --csv"},
             {{"--csv", ""}, "--csv expects a file"},
             {{"--csv", "a.csv"}, "--csv goes with --autoplay"},
             {{"--monkey", "--seed", "-1"}, "\"-1\""},
             {{"--monkey", "--seed", "7x"}, "\"7x\""},
             {{"--seed", "7"}, "--seed goes with --monkey"},
             {{"--monkey", "--autoplay"}, "--monkey plays by itself"},
             {{"--monkey", "--simulate", "3", "--csv", "a.csv"}, "--monkey plays"},
             {{"--analytics-url"}, "--analytics-url needs"},
             {{"--analytics-url", "events.example.org"}, "\"events.example.org\""},
             {{"--simulate", "3", "--csv", "a.csv", "--set", "Home.json=3"}, "\"Home.json=3\""},
             {{"--simulate", "3", "--csv", "a.csv", "--set", "a.json.b"},
              "--set expects ASSET.FIELD=VALUE"},
             {{"--simulate", "3", "--csv", "a.csv", "--set", "a.txt.b=1"}, "\"a.txt.b=1\""},
             {{"--set", "a.json.b=1"}, "--set goes with --simulate"},
             {{"--simulate", "3", "--csv", "a.csv", "--seeds", "0"}, "\"0\""},
             {{"--simulate", "3", "--csv", "a.csv", "--seeds", "two"}, "\"two\""},
             {{"--autoplay", "--seeds", "2"}, "--seeds goes with --simulate"},
             {{"--wat"}, "\"--wat\""}}) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// Every option the game takes is told by --help, at the start of a line.
TEST(CommandLine, HelpNamesEveryOptionTheParserTakes) {
    const std::string usage = Bramblewick::UsageText();
    // The list is kept by hand, so a new option has to be added here to be checked.
    for (const char* option :
         {"--help",    "--headless", "--fast",  "--hold-at",       "--frames",
          "--lift",    "--data-dir", "--stats", "--no-instancing", "--screenshot",
          "--window",  "--drag",     "--tap",   "--autoplay",      "--monkey",
          "--seed",    "--simulate", "--csv",   "--analytics-url", "--assets",
          "--minutes", "--seeds",    "--set",   "--watch-assets",  "--no-watch-assets"}) {
        SCOPED_TRACE(option);
        std::string error;
        // The option stands alone, so one that takes a value fails here, as --frames does with
        // "needs a value". Only an error calling it unknown matters.
        ParseCommandLine({option}, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << error;
        const std::string line = std::string("\n  ") + option;
        const size_t at = usage.find(line);
        ASSERT_NE(at, std::string::npos);
        // The character after the name tells --seed from --seeds. As find stops at the first
        // match, the help has to list --seed before --seeds. If the text ended right there, this
        // would read the string's closing zero and the check would fail.
        const char after = usage[at + line.size()];
        EXPECT_TRUE(after == ' ' || after == '\n');
    }
}

}  // namespace
