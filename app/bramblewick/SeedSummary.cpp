/*
 * Turns the CSV series of simulated runs into figures and then into text. ReadRunFigures reduces
 * one file to a RunFigures, and Summarise compares a list of those figure by figure. SeedFile is
 * separate string work that names a run's file after its seed. Nothing is kept between calls.
 * Summarise matches the runs by the "column level" names that ReadRunFigures builds, so files with
 * differing column names end up on separate lines.
 */
#include "app/bramblewick/SeedSummary.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace Bramblewick::Autoplay {

namespace {

// The columns before the levels and after them.
constexpr size_t kFixed = 4;  // seconds, coins, juice, backpack (then minion_juice, a total)
// Sets the smallest header accepted, 4 + 3 = 7 columns. The minions column is still handled as a
// level, because the loops below run up to the tutorial column.
constexpr size_t kTail = 3;   // minions, tutorial, event

// getline gives no field after a last comma, so "5,0," would come out as two fields instead of
// three; the check at the end adds the empty one, which is how a row without an event looks.
// Quotes have no meaning here, so a field must not hold a comma.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

// Whatever is not listed here counts as a purchase, so a new kind of mark has to be added or it
// will cut a wait short.
bool IsMark(const std::string& event) {
    return event.empty() || event == "start" || event == "quit" || event == "paused" ||
           event == "stuck";
}

}  // namespace

std::optional<RunFigures> ReadRunFigures(const std::string& csvPath, std::string& error) {
    std::ifstream file(csvPath);
    if (!file) {
        error = csvPath + ": cannot be read";
        return std::nullopt;
    }
    std::string line;
    std::getline(file, line);
    const std::vector<std::string> header = Split(line);
    // The size is tested first so that the indexes after it stay in range; an empty file gives no
    // fields and ends here.
    if (header.size() < kFixed + kTail || header[0] != "seconds" || header.back() != "event" ||
        header[header.size() - 2] != "tutorial") {
        error = csvPath + ": line 1 is not a bot's time series header";
        return std::nullopt;
    }
    // The levels' columns and the minions; the tutorial apart. The minions'
    // juice so far is a running total, not a level.
    const size_t fixed = kFixed + (header.size() > kFixed && header[kFixed] == "minion_juice");
    const size_t tutorial = header.size() - 2;
    std::vector<double> start(header.size(), 0.0);
    std::vector<std::map<int64_t, double>> reached(header.size());
    std::vector<double> purchases;
    double minute = 0.0;
    RunFigures figures;
    for (int number = 2; std::getline(file, line); ++number) {
        const std::vector<std::string> row = Split(line);
        if (row.size() != header.size()) {
            error = fmt::format("{}: line {} has {} fields, the header {}", csvPath, number,
                                row.size(), header.size());
            return std::nullopt;
        }
        std::vector<double> values(row.size() - 1);
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            // The whole field has to be a number: "12x" and an empty field both end the read.
            const auto [end, ec] =
                std::from_chars(row[i].data(), row[i].data() + row[i].size(), values[i]);
            if (ec != std::errc() || end != row[i].data() + row[i].size()) {
                error = fmt::format("{}: line {}: \"{}\" is no number", csvPath, number, row[i]);
                return std::nullopt;
            }
        }
        minute = values[0] / 60.0;
        for (size_t i = fixed; i < tutorial; ++i) {
            if (number == 2) {
                start[i] = values[i];
            }
            // A jump enters each level passed: from a start of 1, a value of 3 at 120 seconds puts
            // levels 2 and 3 at minute 2. emplace leaves an existing entry alone, so a later row
            // does not move the minute. Levels already held in the first row are not entered.
            for (auto level = static_cast<int64_t>(start[i]) + 1;
                 level <= static_cast<int64_t>(values[i]); ++level) {
                reached[i].emplace(level, minute);
            }
        }
        if (!figures.tutorialDone && values[tutorial] > 0.0) {
            figures.tutorialDone = minute;
        }
        if (!IsMark(row.back())) {
            purchases.push_back(minute);
        }
    }
    for (size_t i = fixed; i < tutorial; ++i) {
        for (const auto& [level, at] : reached[i]) {
            figures.firstReached.emplace_back(fmt::format("{} {}", header[i], level), at);
        }
    }
    if (figures.tutorialDone) {
        // From the tutorial's end (or the purchase before it) to each next
        // purchase, and from the last one to the run's end.
        double since = *figures.tutorialDone;
        double longest = 0.0;
        // With the end as a last mark, the stretch after the final purchase counts too. A tutorial
        // done at 3, purchases at 2, 4 and 9 and an end at 12 give waits of 1, 5 and 3, so 5. This
        // needs the rows in time order.
        purchases.push_back(minute);
        for (double at : purchases) {
            if (at > since) {
                longest = std::max(longest, at - since);
                since = at;
            }
        }
        figures.longestWait = longest;
    }
    return figures;
}

std::string SeedFile(const std::string& csvPath, int seed) {
    const size_t slash = csvPath.find_last_of('/');
    const size_t dot = csvPath.find_last_of('.');
    // A dot in a folder's name is no extension: "out.d/run" and 3 give "out.d/run-seed3".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? csvPath.substr(0, dot) : csvPath;
    return fmt::format("{}-seed{}{}", stem, seed, hasExtension ? csvPath.substr(dot) : "");
}

std::string Summarise(const std::vector<RunFigures>& runs) {
    auto line = [&runs](const std::string& what, std::vector<double> values,
                        const char* unit) -> std::string {
        if (values.empty()) {
            return fmt::format("  {:<38} never\n", what);
        }
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        // An even count takes the mean of the middle two: 1, 2, 4 and 9 give 3.0. The empty list
        // has returned above, so both indexes exist.
        const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
        std::string text = fmt::format("  {:<38} median {:6.1f}  range {:5.1f} to {:5.1f}{}", what,
                                       median, values.front(), values.back(), unit);
        if (n < runs.size()) {
            text += fmt::format("  (in {} of {} runs)", n, runs.size());
        }
        return text + "\n";
    };
    std::string out;
    std::vector<double> done, waits;
    // Every level some run reached, in the order the runs met them first.
    std::vector<std::string> levels;
    for (const auto& run : runs) {
        if (run.tutorialDone) {
            done.push_back(*run.tutorialDone);
        }
        if (run.longestWait) {
            waits.push_back(*run.longestWait);
        }
        for (const auto& [name, at] : run.firstReached) {
            if (std::find(levels.begin(), levels.end(), name) == levels.end()) {
                levels.push_back(name);
            }
        }
    }
    out += line("tutorial done at minute", done, "");
    out += line("longest wait after it", waits, " minutes");
    for (const auto& level : levels) {
        std::vector<double> at;
        // A run that did not reach the level adds nothing, which leaves `at` shorter than `runs`
        // and makes `line` add its "in 3 of 5 runs" note.
        for (const auto& run : runs) {
            for (const auto& [name, minute] : run.firstReached) {
                if (name == level) {
                    at.push_back(minute);
                }
            }
        }
        out += line(level + " first at minute", at, "");
    }
    return out;
}

}  // namespace Bramblewick::Autoplay
