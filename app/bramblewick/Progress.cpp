/*
 * Reads the player's profile into snapshots and reports how they change, as lines on the console
 * and rows of a comma-separated file. Step takes a snapshot, keeps the first as the start, and
 * compares later ones with the one before to find purchases, due rows and passing minutes. Flush
 * reports once outside that rhythm. Both go through Take, which caches assets, component pointers
 * and names between calls and refills the snapshot it is given. Nothing is reported until the
 * "Main" scene is there and a profile can be read.
 */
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
#include "engine/platform/Application.h"
#include "engine/runtime/Runtime.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/outfits/Outfits.h"
#include "game/screens/StatUpgrades.h"
#include "game/screens/UpgradesPopup.h"

namespace Bramblewick::Autoplay {

namespace {

using Zembrin::Bramblewick::Users::OutfitsComponent;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
using Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Backbone::Users::Components::Specific::Tutorial::TutorialComponent;
using Zembrin::Tessel::Economics::Currency;

// An asset's file name: "MinionHut" for "buildings/MinionHut.json".
template <class Model>
std::string StemOf(const Model* model, std::string otherwise) {
    // The cast gives null for a null model as well, so a missing model, one that is no asset and
    // one without a path all end in the fallback name.
    const auto* asset = dynamic_cast<const Engine::Asset*>(model);
    if (!asset || asset->AssetPath().empty()) {
        return otherwise;
    }
    return std::filesystem::path(asset->AssetPath()).stem().string();
}

// The name of the `index`th thing of a list, made once per thing.
template <class Make>
const std::string& Named(std::vector<std::pair<const void*, std::string>>& names, size_t index,
                         const void* thing, Make make) {
    // Growing the list can move its strings, so a returned reference holds only until a later
    // call; the callers copy it at once.
    if (index >= names.size()) {
        names.resize(index + 1);
    }
    auto& [known, name] = names[index];
    // The thing's address is the key: `make` runs only when another thing stands at this index.
    // `thing` must not be null, since a fresh slot holds null and would pass as known with an
    // empty name.
    if (known != thing) {
        known = thing;
        name = make();
    }
    return name;
}

}  // namespace

// The clock, the minions' delivered juice and the cheapest price are left out, so two snapshots
// that differ only in time count as the same progress.
bool Snapshot::SameProgress(const Snapshot& other) const {
    return coins == other.coins && juice == other.juice && backpack == other.backpack &&
           stats == other.stats && buildings == other.buildings && minions == other.minions &&
           outfits == other.outfits && worn == other.worn && tutorialDone == other.tutorialDone &&
           tutorialStep == other.tutorialStep;
}

// Looked up by type, a component costs a search of the profile's list with
// a cast for each: every frame, that was most of a snapshot.
struct Progress::Parts {
    // Held weakly, so this cache does not keep a replaced profile alive. The raw pointers below
    // belong to that profile and may be used only while it lives.
    std::weak_ptr<Zembrin::Tessel::Backbone::Users::User> user;
    // Null where the profile has no such component, so Take tests each one before using it.
    EconomicComponent* economy = nullptr;
    HarvesterContainerComponent* container = nullptr;
    UpgradesComponent* upgrades = nullptr;
    BuildingsComponent* buildings = nullptr;
    OutfitsComponent* outfits = nullptr;
    TutorialComponent* tutorial = nullptr;
};

Progress::Progress(Engine::AssetDatabase& assets, std::string label)
    : _assets(assets), _label(std::move(label)) {}

// Gives the cached components of `user`, looking them up again when the profile has changed.
// `user` must not be null: an expired weak pointer also locks to null, would match it, and the old
// pointers would be handed out. Take checks for this first.
const Progress::Parts& Progress::PartsOf(
    const std::shared_ptr<Zembrin::Tessel::Backbone::Users::User>& user) const {
    if (!_parts) {
        _parts = std::make_unique<Parts>();
    }
    // The same profile while it lives keeps its components; another one
    // (a reset, a load) is looked at anew.
    if (_parts->user.lock() != user) {
        *_parts = Parts{user,
                        user->GetComponent<EconomicComponent>().get(),
                        user->GetComponent<HarvesterContainerComponent>().get(),
                        user->GetComponent<UpgradesComponent>().get(),
                        user->GetComponent<BuildingsComponent>().get(),
                        user->GetComponent<OutfitsComponent>().get(),
                        user->GetComponent<TutorialComponent>().get()};
    }
    return *_parts;
}

// Take is called for its side effect, since it loads _carrier. When it succeeds, the carrier and
// its current profile are both there, which makes the second half of the test valid to run. With
// no profile to read, the answer is true.
bool Progress::LoadedWhole() const {
    Snapshot ignored;
    return !Take(ignored) || !_carrier->Current->LastLoadLostData();
}

// Changes in coins, juice, minions or the worn outfit do not count by themselves: coins going from
// 10 to 12 with all else equal gives false.
bool Progress::Played(const Snapshot& before, const Snapshot& after) {
    return after.backpack != before.backpack || after.stats != before.stats ||
           after.buildings != before.buildings || after.outfits != before.outfits ||
           after.tutorialStep != before.tutorialStep || after.tutorialDone != before.tutorialDone;
}

Progress::~Progress() {
    if (_series) {
        std::fclose(_series);
    }
}

// Returns false and leaves `out` untouched when there is no current profile. Otherwise it
// overwrites the fields of `out`, so a used snapshot can be passed in again; Step depends on that.
bool Progress::Take(Snapshot& out) const {
    // Found once: a lookup by path makes a text each time.
    if (!_carrier) {
        _carrier = _assets.Load<UserCarrier>("profile/UserCarrier.json");
        _gold = _assets.Load<Currency>("economy/Gold.json");
        _juice = _assets.Load<Currency>("economy/Juice.json");
    }
    auto* carrier = _carrier;
    // Checked on each call, because the carrier asset can be loaded before it holds a profile.
    if (!carrier || !carrier->Current) {
        return false;
    }
    // Filled in place: a snapshot taken every frame allocates nothing once
    // its lists have their size.
    const Parts& parts = PartsOf(carrier->Current);
    out.seconds = Engine::Time::SinceStartPrecise();
    out.coins = out.juice = out.backpack = 0;
    out.minions = 0;
    // This comes from a static total of the controllers, not from the profile's components.
    out.minionJuice = static_cast<int64_t>(
        Zembrin::Bramblewick::Harvesting::MinionBackpackController::DeliveredByAll());
    // A reused snapshot still holds the last price, which could be lower than any on sale now.
    out.cheapestOnSale.reset();
    auto offer = [&](const Zembrin::Tessel::Economics::CurrencyVolume& price) {
        // Only prices in _gold compete, as volumes in different currencies cannot be compared.
        // Offers of 120, 80 and 95 leave 80.
        if (price.GetCurrency() == _gold &&
            (!out.cheapestOnSale || price.Volume < *out.cheapestOnSale)) {
            out.cheapestOnSale = price.Volume;
        }
    };
    if (auto* economy = parts.economy) {
        // Without an economy component both balances keep the zeros set above.
        out.coins = (*economy)[*_gold];
        out.juice = (*economy)[*_juice];
    }
    if (auto* container = parts.container) {
        out.backpack = container->AmountValue();
    }
    auto* upgrades = parts.upgrades;
    // A profile without upgrades gets an empty list rather than the entries of an earlier
    // snapshot.
    out.stats.resize(upgrades ? upgrades->StatUpgrades.size() : 0);
    if (upgrades) {
        // A level the shop does not sell yet is not on sale: the shop's is.
        const auto* shop = parts.buildings ? parts.buildings->Shop().get() : nullptr;
        const auto& ladders = upgrades->StatUpgrades;
        for (size_t i = 0; i < ladders.size(); ++i) {
            const auto& ladder = *ladders[i];
            // The same text again reuses its room.
            out.stats[i].first = Named(_ladderNames, i, &ladder, [&] {
                return StemOf(ladder.StatModel(), ladder.GetId().Guid().value_or("stat"));
            });
            // The level is read afresh each time; only the name comes from the cache.
            out.stats[i].second = ladder.Level();
            if (Zembrin::Bramblewick::Screens::IsOnSale(ladder, shop)) {
                offer(ladder.PassPrice());
            }
        }
    }
    // The buildings in a fixed order: home, juice processor, minion
    // buildings, shop; the minions are what the minion buildings' levels keep.
    // Each sells its next level (the processor's on the exchange card).
    size_t index = 0;
    // Adds one building at the next free place. A missing building takes no place, so those after
    // it move up: with no home, the juice processor comes first.
    auto add = [&](const auto& building) {
        if (!building) {
            return;
        }
        // Old entries are overwritten instead of cleared, which keeps their strings' memory for
        // the next snapshot.
        if (index >= out.buildings.size()) {
            out.buildings.emplace_back();
        }
        out.buildings[index].first = Named(_buildingNames, index, building.get(), [&] {
            return StemOf(building->Model(), fmt::format("Building{}", index + 1));
        });
        out.buildings[index].second = static_cast<int32_t>(building->Level());
        // At the highest level there is no next one to buy, so no price is offered.
        if (!building->IsMaxLevel()) {
            offer(building->CurrentLevelData().PassPrice());
        }
        ++index;
    };
    if (auto* buildings = parts.buildings) {
        add(buildings->Home());
        add(buildings->JuiceProcessor());
        for (const auto& minions : buildings->MinionBuildings()) {
            add(minions);
            if (minions) {
                // Summed over the minion buildings: levels that keep 2 and 3 minions give 5.
                out.minions += static_cast<int32_t>(minions->CurrentLevelData().MinionsAmount());
            }
        }
        add(buildings->Shop());
    }
    // Cuts off what a longer earlier snapshot left behind: five old entries with four buildings
    // now become four.
    out.buildings.resize(index);
    out.worn.clear();
    auto* outfits = parts.outfits;
    out.outfits.resize(outfits ? outfits->HoverOutfits().size() : 0);
    if (outfits) {
        const auto& all = outfits->HoverOutfits();
        const auto& worn = outfits->CurrentHoverOutfit().Value();
        for (size_t i = 0; i < all.size(); ++i) {
            const auto& outfit = *all[i];
            out.outfits[i].first = Named(_outfitNames, i, &outfit, [&] {
                return StemOf(outfit.Model(), fmt::format("Outfit{}", i + 1)) + "Outfit";
            });
            // Owned is 1 and not owned is 0, the same form as a level, so AppendPurchases sees a
            // bought outfit as a rise from 0 to 1.
            out.outfits[i].second = outfit.IsObtained().Value() ? 1 : 0;
            if (!outfit.IsObtained().Value()) {
                // Outfits already owned are no longer for sale and must not lower the cheapest
                // price.
                offer(outfit.Price());
            }
            // If no outfit in the list is the current one, `worn` stays empty and AppendLine
            // prints "nothing".
            if (all[i] == worn) {
                out.worn = out.outfits[i].first;
            }
        }
    }
    out.tutorialDone = false;
    out.tutorialStep.clear();
    if (auto* tutorial = parts.tutorial) {
        out.tutorialDone = tutorial->IsFinished().Value();
        // Without a last step the text stays empty, as cleared above.
        if (const auto& step = tutorial->LastStepId.Guid()) {
            out.tutorialStep = *step;
        }
    }
    return true;
}

// Appends to `out` without clearing it, so Say can put its labels in front.
void Progress::AppendLine(std::string& out, const Snapshot& s) {
    auto to = std::back_inserter(out);
    // The small allowance keeps rounding from showing a second too few: 59.9999995 prints as
    // 01:00. Minutes run on past an hour, so 3725 seconds print as 62:05.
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
    fmt::format_to(to, " | minions {} | tutorial {} | outfits", s.minions,
                   s.tutorialDone ? "done" : "on");
    for (const auto& [name, owned] : s.outfits) {
        fmt::format_to(to, " {} {}", name, owned);
    }
    fmt::format_to(to, " | wears {}", s.worn.empty() ? "nothing" : s.worn);
}

std::string Progress::Line(const Snapshot& snapshot) {
    std::string line;
    AppendLine(line, snapshot);
    return line;
}

// Lists what rose between two snapshots, with the new level, joined by "; ". Entries are matched
// by name and not by place, because buildings can move up or down the list. A name found in only
// one snapshot is not listed, nor is a level that fell.
void Progress::AppendPurchases(std::string& out, const Snapshot& before, const Snapshot& after) {
    // Text may already stand in `out`; comparing with its first length keeps a separator from
    // going before the first purchase.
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
    compare(before.outfits, after.outfits);
}

std::string Progress::Purchases(const Snapshot& before, const Snapshot& after) {
    std::string bought;
    AppendPurchases(bought, before, after);
    return bought;
}

// Starts a new series file, emptying one already at `path`. The new file is opened before the old
// one is closed, so when opening fails and this throws, the series in use goes on.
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

// Without a series file this does nothing, so callers need not ask. The event is written as it
// stands, without quotes; purchases are joined by semicolons, so several of them add no column.
void Progress::Row(const Snapshot& s, std::string_view event) {
    if (!_series) {
        return;
    }
    std::string& row = _row;
    row.clear();
    // The header goes out once, with the first row written. Its names must be in the same order as
    // the values below.
    if (!_headerWritten) {
        _headerWritten = true;
        // The columns follow the first snapshot's ladders and buildings.
        row = "seconds,coins,juice,backpack,minion_juice";
        for (const auto& stat : s.stats) {
            row += "," + stat.first;
        }
        for (const auto& building : s.buildings) {
            row += "," + building.first;
        }
        for (const auto& outfit : s.outfits) {
            row += "," + outfit.first;
        }
        row += ",minions,tutorial,event\n";
    }
    auto to = std::back_inserter(row);
    fmt::format_to(to, "{:.2f},{},{},{},{}", s.seconds, s.coins, s.juice, s.backpack,
                   s.minionJuice);
    // Values are placed by position alone, so they match the header only while the lists keep the
    // length and order they had in the first row.
    for (const auto& stat : s.stats) {
        fmt::format_to(to, ",{}", stat.second);
    }
    for (const auto& building : s.buildings) {
        fmt::format_to(to, ",{}", building.second);
    }
    for (const auto& outfit : s.outfits) {
        fmt::format_to(to, ",{}", outfit.second);
    }
    fmt::format_to(to, ",{},{},{}\n", s.minions, s.tutorialDone ? 1 : 0, event);
    // The row may wait in the stream's buffer until Flush or the closing of the file.
    std::fputs(row.c_str(), _series);
}

// The label brings its own trailing space, as in "start " or "bought ... at "; an empty one puts
// the time straight after _label.
void Progress::Say(const char* label, const Snapshot& snapshot) {
    _line.clear();
    _line += _label;
    _line += ' ';
    _line += label;
    AppendLine(_line, snapshot);
    _line += '\n';
    std::fputs(_line.c_str(), stdout);
    // Flushed line by line, so what was said is out even if the game stops right after.
    std::fflush(stdout);
}

void Progress::Step() {
    // The profile is whole (the save applied over it) once the island is up.
    Engine::Runtime* runtime = Engine::Runtime::Current();
    Snapshot& now = _now;
    // Take comes last, so no asset is loaded for it before the scene exists.
    if (!runtime || !runtime->GetWorld().FindScene("Main") || !Take(now)) {
        return;
    }
    if (!_started) {
        Row(now, "start");
        _started = true;
        // The first snapshot has nothing before it to be compared with, so it is stored and Step
        // ends here.
        _first = _last = now;
        _nextRow = now.seconds + _every;
        Say("start ", now);
        return;
    }
    _bought.clear();
    AppendPurchases(_bought, _last, now);
    // The same allowance as in AppendLine keeps a row from slipping a frame through rounding.
    const bool due = now.seconds + 1e-6 >= _nextRow;
    // A purchase on a due frame shares one row with it.
    if (!_bought.empty() || due) {
        Row(now, _bought);
        if (due) {
            // Counted from the due time and not from now, so late frames do not add up: starting
            // at 3.2 with a row every 10 seconds, rows fall due at 13.2 and 23.2 even if the first
            // is written at 13.25. Rows for purchases in between do not shift this.
            _nextRow += _every;
        }
    }
    if (!_bought.empty()) {
        // The line waits for the save the purchase made: once it is out,
        // the purchase is on disk, whatever happens to the game next.
        if (auto* manager = ProfileManager()) {
            // This has to come before SaveFailure is read, or the result of a write still under
            // way would be missed.
            manager->FinishWriting();
        }
        _boughtLabel.clear();
        if (const auto& failed = Engine::Application::SaveFailure()) {
            // Not on disk after all: the line says so rather than vouch for it.
            fmt::format_to(std::back_inserter(_boughtLabel), "bought {} (not saved: {}) at ",
                           _bought, *failed);
        } else {
            fmt::format_to(std::back_inserter(_boughtLabel), "bought {} at ", _bought);
        }
        Say(_boughtLabel.c_str(), now);
    }
    // With _nextMinute at 1, the line comes on the first step at 60 seconds or later. The
    // allowance is the one AppendLine uses, so the line reads 01:00 and not 00:59.
    if (now.seconds + 1e-6 >= static_cast<double>(_nextMinute) * 60.0) {
        ++_nextMinute;
        Say("", now);
    }
    // Makes this snapshot the one to compare with next, without copying its lists. The older one
    // becomes the buffer that the next Take overwrites.
    std::swap(_last, _now);
}

// Looked up on each call and not kept. Null when the runtime, the scene, the object or the
// component is missing, so callers must test it.
Zembrin::Tessel::Backbone::Users::UserManager* Progress::ProfileManager() const {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    Engine::Scene* scene = runtime ? runtime->GetWorld().FindScene("Profile") : nullptr;
    Engine::SceneObject* object = scene ? scene->Find("Profile") : nullptr;
    return object ? object->GetComponent<Zembrin::Tessel::Backbone::Users::UserManager>() : nullptr;
}

// Reports at once, with `why` as both the row's event and the line's label. Before Step has
// recorded the start it does nothing, so the series cannot begin with such a row.
void Progress::Flush(const char* why) {
    Snapshot now;
    if (!_started || !Take(now)) {
        return;
    }
    Row(now, why);
    if (_series) {
        // Pushes the rows buffered so far out to the file, which stays open for more.
        std::fflush(_series);
    }
    Say(fmt::format("{} ", why).c_str(), now);
    // The next Step then compares with this snapshot instead of the one from the last Step.
    _last = std::move(now);
}

}  // namespace Bramblewick::Autoplay
