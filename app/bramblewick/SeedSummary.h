#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Bramblewick::Autoplay {

// The figures a designer reads first off one simulated run's series (the
// CSV of --simulate), in game minutes.
struct RunFigures {
    std::optional<double> tutorialDone;
    // The longest stretch without a purchase once the tutorial is done, to
    // the run's end; nothing while the tutorial never ends.
    std::optional<double> longestWait;
    // "Home 2" and the minute it was first reached, in the order of the
    // series' columns and levels.
    std::vector<std::pair<std::string, double>> firstReached;
};

// Reads a run's series; nothing, with `error` naming the file and the line,
// for one that is not a series.
std::optional<RunFigures> ReadRunFigures(const std::string& csvPath, std::string& error);

// "balance.csv" and 3: "balance-seed3.csv", beside it.
std::string SeedFile(const std::string& csvPath, int seed);

// The runs summed up: each figure's median and its range, and how many runs
// reached what not all of them did.
std::string Summarise(const std::vector<RunFigures>& runs);

}  // namespace Bramblewick::Autoplay
