#include "app/bramblewick/Progress.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <fmt/core.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"
#include "engine/objects/World.h"
#include "engine/runtime/Runtime.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/screens/StatUpgrades.h"

namespace Bramblewick::Autoplay {

namespace {

using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
using Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Economics::Currency;

// A ladder's name: its stat's file name, "MoveSpeed".
std::string NameOf(const Zembrin::Bramblewick::Users::Upgrades::IStatUpgrades& ladder) {
    const auto* asset = dynamic_cast<const Engine::Asset*>(ladder.StatModel());
    if (!asset || asset->AssetPath().empty()) {
        return ladder.GetId().Guid().value_or("stat");
    }
    return std::filesystem::path(asset->AssetPath()).stem().string();
}

std::string Clock(double seconds) {
    const auto whole = static_cast<int64_t>(std::floor(seconds + 1e-6));
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

}  // namespace

bool Snapshot::SameProgress(const Snapshot& other) const {
    return coins == other.coins && juice == other.juice && backpack == other.backpack &&
           stats == other.stats && buildings == other.buildings && minions == other.minions;
}

Progress::Progress(Engine::AssetDatabase& assets) : _assets(assets) {}

Progress::~Progress() {
    if (_series) {
        std::fclose(_series);
    }
}

bool Progress::Take(Snapshot& out) const {
    auto* carrier = _assets.Load<UserCarrier>("profile/UserCarrier.json");
    if (!carrier || !carrier->Current) {
        return false;
    }
    const auto& user = carrier->Current;
    out = Snapshot{};
    out.seconds = Engine::Time::SinceStartPrecise();
    if (auto economy = user->GetComponent<EconomicComponent>()) {
        out.coins = (*economy)[*_assets.Load<Currency>("economy/Gold.json")];
        out.juice = (*economy)[*_assets.Load<Currency>("economy/Juice.json")];
    }
    if (auto container = user->GetComponent<HarvesterContainerComponent>()) {
        out.backpack = container->AmountValue();
    }
    if (auto upgrades = user->GetComponent<UpgradesComponent>()) {
        for (const auto& ladder : upgrades->StatUpgrades) {
            out.stats.emplace_back(NameOf(*ladder), ladder->Level());
        }
    }
    return true;
}

std::string Progress::Line(const Snapshot& s) {
    std::string line = fmt::format("{} coins {} juice {} backpack {} | stats", Clock(s.seconds),
                                   s.coins, s.juice, s.backpack);
    for (const auto& [name, level] : s.stats) {
        line += fmt::format(" {} {}", name, level);
    }
    line += " | buildings";
    if (s.buildings.empty()) {
        line += " none";
    }
    for (const auto& [name, level] : s.buildings) {
        line += fmt::format(" {} {}", name, level);
    }
    return line + fmt::format(" | minions {}", s.minions);
}

std::string Progress::Purchases(const Snapshot& before, const Snapshot& after) {
    std::string bought;
    auto compare = [&](const auto& was, const auto& is) {
        for (const auto& [name, level] : is) {
            for (const auto& [oldName, oldLevel] : was) {
                if (oldName == name && level > oldLevel) {
                    bought += fmt::format("{}{} {}", bought.empty() ? "" : "; ", name, level);
                }
            }
        }
    };
    compare(before.stats, after.stats);
    compare(before.buildings, after.buildings);
    return bought;
}

void Progress::WriteSeriesTo(const std::string& path, double every) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        throw Engine::Exception("The time series cannot be written to " + path + ": " +
                                std::strerror(errno));
    }
    if (_series) {
        std::fclose(_series);
    }
    _series = file;
    _seriesPath = path;
    _every = every;
    _nextRow = 0.0;
}

void Progress::Row(const Snapshot& s, const std::string& event) {
    if (!_series) {
        return;
    }
    if (!_headerWritten) {
        _headerWritten = true;
        // The columns follow the first snapshot's ladders and buildings.
        std::string header = "seconds,coins,juice,backpack";
        for (const auto& stat : s.stats) {
            header += "," + stat.first;
        }
        for (const auto& building : s.buildings) {
            header += "," + building.first;
        }
        std::fputs((header + ",minions,event\n").c_str(), _series);
    }
    std::string row = fmt::format("{:.2f},{},{},{}", s.seconds, s.coins, s.juice, s.backpack);
    for (const auto& stat : s.stats) {
        row += fmt::format(",{}", stat.second);
    }
    for (const auto& building : s.buildings) {
        row += fmt::format(",{}", building.second);
    }
    row += fmt::format(",{},{}\n", s.minions, event);
    std::fputs(row.c_str(), _series);
}

void Progress::Step() {
    // The profile is whole (the save applied over it) once the island is up.
    Engine::Runtime* runtime = Engine::Runtime::Current();
    Snapshot now;
    if (!runtime || !runtime->GetWorld().FindScene("Main") || !Take(now)) {
        return;
    }
    if (!_started) {
        Row(now, "start");
        _started = true;
        _last = now;
        _nextRow = now.seconds + _every;
        std::fputs(("autoplay start " + Line(now) + "\n").c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    const std::string bought = Purchases(_last, now);
    if (!bought.empty() || now.seconds + 1e-6 >= _nextRow) {
        Row(now, bought);
        if (now.seconds + 1e-6 >= _nextRow) {
            _nextRow += _every;
        }
    }
    if (now.seconds + 1e-6 >= static_cast<double>(_nextMinute) * 60.0) {
        ++_nextMinute;
        std::fputs(("autoplay " + Line(now) + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    _last = std::move(now);
}

void Progress::Flush(const char* why) {
    Snapshot now;
    if (!_started || !Take(now)) {
        return;
    }
    Row(now, why);
    if (_series) {
        std::fflush(_series);
    }
    std::fputs(fmt::format("autoplay {} {}\n", why, Line(now)).c_str(), stdout);
    std::fflush(stdout);
    _last = std::move(now);
}

}  // namespace Bramblewick::Autoplay
