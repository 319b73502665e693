#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/FieldLoader.h"
#include "engine/assets/Template.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "framework/backbone/Content.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "game/shared/GuideListener.h"

namespace Zembrin::Bramblewick::Content::Buildings {

using Tessel::Backbone::ContentTable;
using Tessel::Backbone::Creator;
using Tessel::Backbone::IContent;
using Tessel::Backbone::Id;
using Tessel::Backbone::SerializableQueue;
using Tessel::Backbone::Users::User;
using Tessel::Backbone::Users::UserCarrier;
using Tessel::Economics::CurrencyVolume;

// --- Level records -----------------------------------------------------------

// One level of a building: its look and the price of passing to the next.
// Level 0's price is the build price.
class BuildingLevelData {
public:
    virtual ~BuildingLevelData() = default;

    // May be empty: the view then keeps the look it shows.
    Engine::Template* Template() const { return _template; }
    const CurrencyVolume& PassPrice() const { return _passPrice; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_template", self._template);
        v.Field("_passPrice", self._passPrice);
    }

private:
    Engine::Template* _template = nullptr;
    CurrencyVolume _passPrice;
};

class HomeBuildingLevelData final : public BuildingLevelData {
public:
    int32_t MaxIslandLevel() const { return _maxIslandLevel; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingLevelData::Reflect(self, v);
        v.Field("_maxIslandLevel", self._maxIslandLevel);
    }

private:
    int32_t _maxIslandLevel = 0;
};

class JuiceProcessorBuildingLevelData final : public BuildingLevelData {
public:
    uint32_t JuiceToGoldRatio() const { return _juiceToGoldRatio; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingLevelData::Reflect(self, v);
        v.Field("_juiceToGoldRatio", self._juiceToGoldRatio);
    }

private:
    uint32_t _juiceToGoldRatio = 0;
};

class MinionBuildingLevelData final : public BuildingLevelData {
public:
    uint32_t MinionsAmount() const { return _minionsAmount; }
    uint32_t HarvestBonus() const { return _harvestBonus; }
    // The juice a minute this level's minions bring while the player is
    // away: what they bring in play, as the balance simulator measures it.
    float AwayJuicePerMinute() const { return _awayJuicePerMinute; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingLevelData::Reflect(self, v);
        v.Field("_minionsAmount", self._minionsAmount);
        v.Field("_harvestBonus", self._harvestBonus);
        v.Field("_awayJuicePerMinute", self._awayJuicePerMinute);
    }

private:
    uint32_t _minionsAmount = 0;
    uint32_t _harvestBonus = 0;
    float _awayJuicePerMinute = 0.0f;
};

class ShopBuildingLevelData final : public BuildingLevelData {
public:
    int32_t UpgradesMaxLevel() const { return _upgradesMaxLevel; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        BuildingLevelData::Reflect(self, v);
        v.Field("_upgradesMaxLevel", self._upgradesMaxLevel);
    }

private:
    int32_t _upgradesMaxLevel = 0;
};

// --- Creators ----------------------------------------------------------------

// A building's asset: the profile's carrier and the level table, entry i
// describing level i; the last entry is the max level.
template <class TTierData>
class BuildingCreator : public Creator {
public:
    using LevelData = TTierData;

    UserCarrier* GetUserCarrier() const { return _userCarrier; }
    const std::vector<TTierData>& LevelsData() const { return _levelsData; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_levelsData", self._levelsData);
    }

    // A building needs a level to stand at; fewer levels than the kind
    // starts at would make every read of its level fail in play.
    void CheckFields(Engine::FieldCheck& check) const {
        const size_t needed = MinimumLevels();
        if (_levelsData.size() < needed) {
            check.Problem("_levelsData", fmt::format("has {} level record(s); a {} needs at "
                                                     "least {}",
                                                     _levelsData.size(), KindName(), needed));
        }
    }

protected:
    virtual size_t MinimumLevels() const { return 1; }
    virtual const char* KindName() const = 0;

private:
    UserCarrier* _userCarrier = nullptr;
    std::vector<TTierData> _levelsData;
};

class HomeBuildingCreator final : public BuildingCreator<HomeBuildingLevelData> {
protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;
    const char* KindName() const override { return "home"; }
};

class JuiceProcessorBuildingCreator final
    : public BuildingCreator<JuiceProcessorBuildingLevelData> {
protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;
    // It starts built, at level 1.
    size_t MinimumLevels() const override { return 2; }
    const char* KindName() const override { return "juice processor"; }
};

class MinionBuildingCreator final : public BuildingCreator<MinionBuildingLevelData> {
public:
    // A rate below nothing would take juice from a player for being away.
    void CheckFields(Engine::FieldCheck& check) const {
        BuildingCreator::CheckFields(check);
        for (size_t level = 0; level < LevelsData().size(); ++level) {
            const float rate = LevelsData()[level].AwayJuicePerMinute();
            if (!(rate >= 0.0f) || rate > 1e6f) {
                check.Problem(fmt::format("_levelsData[{}]._awayJuicePerMinute", level),
                              fmt::format("is {}: a rate of juice a minute is 0 or more, and "
                                          "at most 1000000",
                                          rate));
            }
        }
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;
    const char* KindName() const override { return "minion building"; }
};

class ShopBuildingCreator final : public BuildingCreator<ShopBuildingLevelData> {
protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;
    const char* KindName() const override { return "shop"; }
};

// --- Buildings ---------------------------------------------------------------

// What a view sees of a building, whatever its kind.
class IBuilding {
public:
    virtual ~IBuilding() = default;
    virtual Engine::EventView<> LevelChanged() = 0;
    virtual bool IsBuilt() const = 0;
    virtual uint32_t Level() const = 0;
    virtual bool IsMaxLevel() const = 0;
    virtual Engine::Template* CurrentLevelTemplate() const = 0;
    virtual bool ShouldShowTutorialOnNextPopupOpen() const = 0;
    virtual void SetShouldShowTutorialOnNextPopupOpen(bool value) = 0;
};

// The saved level of one building.
struct BuildingState {
    uint32_t level = 0;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("level", self.level);
    }
};

// The level logic shared by every kind: 0 is not built, each purchase
// raises the level by one, up to the last entry of the creator's table.
template <class TLevelData, class TCreator>
class Building : public Tessel::Backbone::Content<TCreator>, public IBuilding {
public:
    using BuildingState = Buildings::BuildingState;
    using LevelData = TLevelData;

    Engine::EventView<> LevelChanged() override { return _levelChanged; }
    // Raised after a purchase has raised the level (after LevelChanged).
    Engine::EventView<> LevelIncreased() { return _levelIncreased; }

    bool IsBuilt() const override { return _level != 0; }
    uint32_t Level() const override { return _level; }
    bool IsMaxLevel() const override {
        return static_cast<int64_t>(_level) >= static_cast<int64_t>(Levels().size()) - 1;
    }
    // The list's out-of-range error outside the table.
    const TLevelData& CurrentLevelData() const { return Levels().at(_level); }
    const TLevelData& NextLevelData() const { return Levels().at(size_t(_level) + 1); }
    Engine::Template* CurrentLevelTemplate() const override {
        return CurrentLevelData().Template();
    }
    bool ShouldShowTutorialOnNextPopupOpen() const override { return _showTutorial; }
    void SetShouldShowTutorialOnNextPopupOpen(bool value) override { _showTutorial = value; }

    // Whether the initiator can pay for the next level; never at the max
    // level, where there is nothing left to buy.
    bool CanIncreaseLevel(const User& initiator) const {
        if (IsMaxLevel()) {
            return false;
        }
        return Economy(initiator).OverlapsVolume(CurrentLevelData().PassPrice());
    }

    // Buys the next level: "Bad boy" (invalid operation) when the initiator
    // cannot pay, and a refusal naming the building at its max level; in
    // both cases nothing changes.
    void IncreaseLevel(const User& initiator) {
        if (IsMaxLevel()) {
            throw Engine::InvalidOperation(
                fmt::format("Max level of {} already reached!", DisplayName()));
        }
        if (!CanIncreaseLevel(initiator)) {
            throw Engine::InvalidOperation("Bad boy");
        }
        Economy(initiator).Process(Tessel::Economics::Transaction(
            Tessel::Economics::TransactionKind::Withdraw, CurrentLevelData().PassPrice()));
        SetLevel(_level + 1);
        _levelIncreased.Raise();
    }

    void SetLevel(uint32_t level) {
        _level = level;
        _levelChanged.Raise();
    }

    SerializableQueue<std::string> GetPayload() const override {
        SerializableQueue<std::string> payload = Tessel::Backbone::Content<TCreator>::GetPayload();
        payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(BuildingState{_level}));
        return payload;
    }
    // Stores the level without raising anything. A level past the table
    // (a damaged file, or a table made shorter) is set to the last level,
    // with a warning naming the building; a record without a level that
    // can be read leaves the level as it is.
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override {
        Tessel::Backbone::Content<TCreator>::SetPayload(payload, caretaker);
        const auto state =
            Tessel::Backbone::TakeRecord<BuildingState>(payload, DisplayName(), {_level});
        const size_t count = Levels().size();
        const uint32_t top = count == 0 ? 0u : static_cast<uint32_t>(count - 1);
        _level = state.level;
        if (state.level > top) {
            _level = top;
            Tessel::Backbone::LoadReport::Add(
                Engine::LogLevel::Warning,
                fmt::format("at $.level: {} is past the last level of {} ({}); it is set to {}",
                            state.level, DisplayName(), top, top));
        }
    }

    // The creator's file, for messages.
    std::string DisplayName() const {
        const TCreator* creator = this->SpecificModel();
        if (!creator) {
            return "a building without a creator";
        }
        return creator->AssetPath().empty() ? creator->Name() : creator->AssetPath();
    }

protected:
    const std::vector<TLevelData>& Levels() const {
        static const std::vector<TLevelData> none;
        const TCreator* creator = this->SpecificModel();
        return creator ? creator->LevelsData() : none;
    }

private:
    static Tessel::Backbone::Users::Components::EconomicComponent& Economy(const User& user) {
        return *user.GetComponent<Tessel::Backbone::Users::Components::EconomicComponent>();
    }

    uint32_t _level = 0;
    Engine::Event<> _levelChanged;
    Engine::Event<> _levelIncreased;
    bool _showTutorial = false;  // not saved
};

class HomeBuilding final : public Building<HomeBuildingLevelData, HomeBuildingCreator> {
public:
    HomeBuilding();

private:
    void OnLevelIncreased();
    // The analytics sender's level completed (level - 1), then level started (level).
    void ReportHomeLevel(uint32_t level);
};

class JuiceProcessorBuilding final
    : public Building<JuiceProcessorBuildingLevelData, JuiceProcessorBuildingCreator> {
public:
    JuiceProcessorBuilding();

    // Juice units that make one coin at the current level.
    uint32_t JuiceToGoldRatio() const { return CurrentLevelData().JuiceToGoldRatio(); }

private:
    void OnModelSet() { SetLevel(1); }
};

class MinionBuilding final : public Building<MinionBuildingLevelData, MinionBuildingCreator> {
public:
    // The most minions any level keeps: minions are never taken away, so
    // the most that ever walk for it.
    uint32_t MostMinions() const {
        uint32_t most = 0;
        for (const auto& level : Levels()) {
            most = std::max(most, level.MinionsAmount());
        }
        return most;
    }
};

// The shop's level sets how far the stats' upgrades go: the upgrades popup
// sells a stat's next level only up to the current level's limit.
class ShopBuilding final : public Building<ShopBuildingLevelData, ShopBuildingCreator> {
public:
    // The highest stat upgrade level on sale at the current level.
    int32_t UpgradesMaxLevel() const { return CurrentLevelData().UpgradesMaxLevel(); }
    // Whether a stat's upgrade `level` is on sale now.
    bool Allows(int32_t level) const { return level <= UpgradesMaxLevel(); }
    // The first shop level that puts a stat's upgrade `level` on sale (the
    // current one when it is); none when no level of the table does.
    std::optional<uint32_t> LevelAllowing(int32_t level) const {
        const auto& levels = Levels();
        for (size_t i = Level(); i < levels.size(); ++i) {
            if (level <= levels[i].UpgradesMaxLevel()) {
                return static_cast<uint32_t>(i);
            }
        }
        return std::nullopt;
    }
};

}  // namespace Zembrin::Bramblewick::Content::Buildings

namespace Zembrin::Bramblewick::Users::Buildings {

using namespace Content::Buildings;
using Tessel::Backbone::Saveable;

class BuildingsComponentCreator final : public Tessel::Backbone::Users::UserComponentCreator {
public:
    HomeBuildingCreator* HomeCreator() const { return _homeCreator; }
    JuiceProcessorBuildingCreator* JuiceProcessorCreator() const { return _juiceProcessorCreator; }
    const std::vector<MinionBuildingCreator*>& MinionBuildingCreators() const {
        return _minionBuildingsCreators;
    }
    ShopBuildingCreator* ShopCreator() const { return _shopCreator; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_homeCreator", self._homeCreator);
        v.Field("_juiceProcessorCreator", self._juiceProcessorCreator);
        v.Field("_minionBuildingsCreators", self._minionBuildingsCreators);
        v.Field("_shopCreator", self._shopCreator);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    HomeBuildingCreator* _homeCreator = nullptr;
    JuiceProcessorBuildingCreator* _juiceProcessorCreator = nullptr;
    std::vector<MinionBuildingCreator*> _minionBuildingsCreators;
    ShopBuildingCreator* _shopCreator = nullptr;
};

// Every building of the player, made from the creator's list when the
// component gets its creator, and their saved levels. Any popup guide shown
// asks the shop for its own guide the next time it opens.
class BuildingsComponent final
    : public Tessel::Backbone::Users::UserComponent<BuildingsComponentCreator>,
      public Tutorial::IGuideListener {
public:
    struct BuildingsState {
        Saveable::State HomeState;
        Saveable::State JuiceProcessorState;
        std::vector<Saveable::State> MinionBuildingsStates;
        Saveable::State ShopState;

        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("HomeState", self.HomeState);
            v.Field("JuiceProcessorState", self.JuiceProcessorState);
            v.Field("MinionBuildingsStates", self.MinionBuildingsStates);
            v.Field("ShopState", self.ShopState);
        }
    };

    BuildingsComponent();

    const std::shared_ptr<HomeBuilding>& Home() const { return _home; }
    void SetHome(std::shared_ptr<HomeBuilding> home) { _home = std::move(home); }
    const std::shared_ptr<JuiceProcessorBuilding>& JuiceProcessor() const {
        return _juiceProcessor;
    }
    void SetJuiceProcessor(std::shared_ptr<JuiceProcessorBuilding> building) {
        _juiceProcessor = std::move(building);
    }
    const std::vector<std::shared_ptr<MinionBuilding>>& MinionBuildings() const {
        return _minionBuildings;
    }
    void SetMinionBuildings(std::vector<std::shared_ptr<MinionBuilding>> buildings) {
        _minionBuildings = std::move(buildings);
    }
    const std::shared_ptr<ShopBuilding>& Shop() const { return _shop; }
    void GuideShowing() override;
    void SetShop(std::shared_ptr<ShopBuilding> shop) { _shop = std::move(shop); }

    SerializableQueue<std::string> GetPayload() const override;
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;

private:
    void OnModelSet();
    // Each building's saved entry, as the save holds them.
    BuildingsState State() const;

    std::shared_ptr<HomeBuilding> _home;
    std::shared_ptr<JuiceProcessorBuilding> _juiceProcessor;
    std::vector<std::shared_ptr<MinionBuilding>> _minionBuildings;
    std::shared_ptr<ShopBuilding> _shop;
};

}  // namespace Zembrin::Bramblewick::Users::Buildings
