#include "app/bramblewick/Progress.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>

#include <fmt/core.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/runtime/Runtime.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/screens/StatUpgrades.h"

namespace Bramblewick::Autoplay {

namespace {

using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
using Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
using Zembrin::Tessel::Economics::Currency;

// A ladder's name: its stat's file name, "MoveSpeed".
std::string NameOf(const Zembrin::Bramblewick::Users::Upgrades::IStatUpgrades& ladder) {
    const auto* asset = dynamic_cast<const Engine::Asset*>(ladder.StatModel());
    if (!asset || asset->AssetPath().empty()) {
        return ladder.GetId().Guid().value_or("stat");
    }
    return std::filesystem::path(asset->AssetPath()).stem().string();
}

}  // namespace

bool Snapshot::SameProgress(const Snapshot& other) const {
    return coins == other.coins && juice == other.juice && backpack == other.backpack &&
           stats == other.stats && buildings == other.buildings && minions == other.minions &&
           tutorialDone == other.tutorialDone;
}

Progress::Progress(Engine::AssetDatabase& assets) : _assets(assets) {}

Progress::~Progress() {
    if (_series) {
        std::fclose(_series);
    }
}

bool Progress::Take(Snapshot& out) const {
    // Found once: a lookup by path makes a text each time.
    if (!_carrier) {
        _carrier = _assets.Load<UserCarrier>("profile/UserCarrier.json");
        _gold = _assets.Load<Currency>("economy/Gold.json");
        _juice = _assets.Load<Currency>("economy/Juice.json");
    }
    auto* carrier = _carrier;
    if (!carrier || !carrier->Current) {
        return false;
    }
    // Filled in place: a snapshot taken every frame allocates nothing once
    // its lists have their size.
    const auto& user = carrier->Current;
    out.seconds = Engine::Time::SinceStartPrecise();
    out.coins = out.juice = out.backpack = 0;
    out.minions = 0;
    if (auto economy = user->GetComponent<EconomicComponent>()) {
        out.coins = (*economy)[*_gold];
        out.juice = (*economy)[*_juice];
    }
    if (auto container = user->GetComponent<HarvesterContainerComponent>()) {
        out.backpack = container->AmountValue();
    }
    auto upgrades = user->GetComponent<UpgradesComponent>();
    out.stats.resize(upgrades ? upgrades->StatUpgrades.size() : 0);
    if (upgrades) {
        const auto& ladders = upgrades->StatUpgrades;
        _ladderNames.resize(ladders.size());
        for (size_t i = 0; i < ladders.size(); ++i) {
            auto& [ladder, name] = _ladderNames[i];
            if (ladder != ladders[i].get()) {
                ladder = ladders[i].get();
                name = NameOf(*ladders[i]);
            }
            out.stats[i].first = name;  // the same text again reuses its room
            out.stats[i].second = ladders[i]->Level();
        }
    }
    // The buildings in a fixed order: home, juice processor, minion
    // buildings, shop; the minions are what the minion buildings' levels keep.
    size_t index = 0;
    auto add = [&](const Zembrin::Bramblewick::Content::Buildings::IBuilding* building,
                   const Zembrin::Tessel::Backbone::ICreator* model) {
        if (!building) {
            return;
        }
        if (index >= _buildingNames.size()) {
            _buildingNames.emplace_back(nullptr, std::string());
        }
        auto& [known, name] = _buildingNames[index];
        if (known != building) {
            known = building;
            const auto* asset = dynamic_cast<const Engine::Asset*>(model);
            name = asset && !asset->AssetPath().empty()
                       ? std::filesystem::path(asset->AssetPath()).stem().string()
                       : fmt::format("Building{}", index + 1);
        }
        if (index >= out.buildings.size()) {
            out.buildings.emplace_back();
        }
        out.buildings[index].first = name;  // the same text again reuses its room
        out.buildings[index].second = static_cast<int32_t>(building->Level());
        ++index;
    };
    if (auto buildings = user->GetComponent<BuildingsComponent>()) {
        if (const auto& home = buildings->Home()) {
            add(home.get(), home->Model());
        }
        if (const auto& processor = buildings->JuiceProcessor()) {
            add(processor.get(), processor->Model());
        }
        for (const auto& minions : buildings->MinionBuildings()) {
            if (minions) {
                add(minions.get(), minions->Model());
                out.minions += static_cast<int32_t>(minions->CurrentLevelData().MinionsAmount());
            }
        }
        if (const auto& shop = buildings->Shop()) {
            add(shop.get(), shop->Model());
        }
    }
    out.buildings.resize(index);
    out.tutorialDone = false;
    if (auto tutorial = user->GetComponent<TutorialComponent>()) {
        out.tutorialDone = tutorial->IsFinished().Value();
    }
    return true;
}

void Progress::AppendLine(std::string& out, const Snapshot& s) {
    auto to = std::back_inserter(out);
    const auto whole = static_cast<int64_t>(std::floor(s.seconds + 1e-6));
    fmt::format_to(to, "{:02}:{:02} coins {} juice {} backpack {} | stats", whole / 60, whole % 60,
                   s.coins, s.juice, s.backpack);
    for (const auto& [name, level] : s.stats) {
        fmt::format_to(to, " {} {}", name, level);
    }
    out += " | buildings";
    if (s.buildings.empty()) {
        out += " none";
    }
    for (const auto& [name, level] : s.buildings) {
        fmt::format_to(to, " {} {}", name, level);
    }
    fmt::format_to(to, " | minions {} | tutorial {}", s.minions, s.tutorialDone ? "done" : "on");
}

std::string Progress::Line(const Snapshot& snapshot) {
    std::string line;
    AppendLine(line, snapshot);
    return line;
}

void Progress::AppendPurchases(std::string& out, const Snapshot& before, const Snapshot& after) {
    const size_t start = out.size();
    auto compare = [&](const auto& was, const auto& is) {
        for (const auto& [name, level] : is) {
            for (const auto& [oldName, oldLevel] : was) {
                if (oldName == name && level > oldLevel) {
                    fmt::format_to(std::back_inserter(out), "{}{} {}",
                                   out.size() == start ? "" : "; ", name, level);
                }
            }
        }
    };
    compare(before.stats, after.stats);
    compare(before.buildings, after.buildings);
}

std::string Progress::Purchases(const Snapshot& before, const Snapshot& after) {
    std::string bought;
    AppendPurchases(bought, before, after);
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

void Progress::Row(const Snapshot& s, std::string_view event) {
    if (!_series) {
        return;
    }
    std::string& row = _row;
    row.clear();
    if (!_headerWritten) {
        _headerWritten = true;
        // The columns follow the first snapshot's ladders and buildings.
        row = "seconds,coins,juice,backpack";
        for (const auto& stat : s.stats) {
            row += "," + stat.first;
        }
        for (const auto& building : s.buildings) {
            row += "," + building.first;
        }
        row += ",minions,tutorial,event\n";
    }
    auto to = std::back_inserter(row);
    fmt::format_to(to, "{:.2f},{},{},{}", s.seconds, s.coins, s.juice, s.backpack);
    for (const auto& stat : s.stats) {
        fmt::format_to(to, ",{}", stat.second);
    }
    for (const auto& building : s.buildings) {
        fmt::format_to(to, ",{}", building.second);
    }
    fmt::format_to(to, ",{},{},{}\n", s.minions, s.tutorialDone ? 1 : 0, event);
    std::fputs(row.c_str(), _series);
}

void Progress::Say(const char* label, const Snapshot& snapshot) {
    _line.clear();
    _line += label;
    AppendLine(_line, snapshot);
    _line += '\n';
    std::fputs(_line.c_str(), stdout);
    std::fflush(stdout);
}

void Progress::Step() {
    // The profile is whole (the save applied over it) once the island is up.
    Engine::Runtime* runtime = Engine::Runtime::Current();
    Snapshot& now = _now;
    if (!runtime || !runtime->GetWorld().FindScene("Main") || !Take(now)) {
        return;
    }
    if (!_started) {
        Row(now, "start");
        _started = true;
        _last = now;
        _nextRow = now.seconds + _every;
        Say("autoplay start ", now);
        return;
    }
    _bought.clear();
    AppendPurchases(_bought, _last, now);
    const bool due = now.seconds + 1e-6 >= _nextRow;
    if (!_bought.empty() || due) {
        Row(now, _bought);
        if (due) {
            _nextRow += _every;
        }
    }
    if (!_bought.empty()) {
        // The line waits for the save the purchase made: once it is out,
        // the purchase is on disk, whatever happens to the game next.
        if (auto* manager = ProfileManager()) {
            manager->FinishWriting();
        }
        _label.clear();
        fmt::format_to(std::back_inserter(_label), "autoplay bought {} at ", _bought);
        Say(_label.c_str(), now);
    }
    if (now.seconds + 1e-6 >= static_cast<double>(_nextMinute) * 60.0) {
        ++_nextMinute;
        Say("autoplay ", now);
    }
    std::swap(_last, _now);
}

Zembrin::Tessel::Backbone::Users::UserManager* Progress::ProfileManager() const {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    Engine::Scene* scene = runtime ? runtime->GetWorld().FindScene("Profile") : nullptr;
    Engine::SceneObject* object = scene ? scene->Find("Profile") : nullptr;
    return object ? object->GetComponent<Zembrin::Tessel::Backbone::Users::UserManager>() : nullptr;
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
    Say(fmt::format("autoplay {} ", why).c_str(), now);
    _last = std::move(now);
}

}  // namespace Bramblewick::Autoplay
