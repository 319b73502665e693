/*
 * Models an upgrade as a ladder: a table of level records and a position in it that decides which
 * modifier sits on a stat. The creator holds the table, the stat model and the modifier type, and
 * the ladder reads them through its model instead of keeping copies. Only the modifier is built
 * from a record once, which is why an edited table calls for RefreshModifier. The component holds
 * the ladders of the three value types in one list and hands them out by stat model or by id. A
 * ladder needs Initialize before its first SetLevel.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/FieldLoader.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/backbone/stats/Stats.h"

namespace Zembrin::Bramblewick::Users::Upgrades {

using Tessel::Backbone::Content;
using Tessel::Backbone::ContentTable;
using Tessel::Backbone::Creator;
using Tessel::Backbone::Id;
using Tessel::Backbone::IIdentified;
using Tessel::Backbone::SerializableQueue;
using Tessel::Economics::CurrencyVolume;
using namespace ZembrinGames::Tessel::Stats;

// Values are totals, not steps to add up: moving from a record with value 5 to one with value 8
// swaps the 5 for the 8, a gain of 3. The price in the last record buys nothing, since no level
// follows it.
template <class TValue>
struct StatUpgradeLevel {
    CurrencyVolume passPrice;  // from this level to the next
    TValue value{};            // the modifier's change at this level

    // Self is a template parameter so that one field list serves both const and mutable objects.
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("passPrice", self.passPrice);
        v.Field("value", self.value);
    }
};

template <class TValue, class TModel>
class StatUpgradesCreator : public Creator {
public:
    TModel* Model() const { return _model; }
    ModifierType GetModifierType() const { return _modifierType; }
    const std::vector<StatUpgradeLevel<TValue>>& LevelsData() const { return _levelsData; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_model", self._model);
        v.Field("_modifierType", self._modifierType);
        v.Field("_levelsData", self._levelsData);
    }
    // A ladder stands at level 0 from the profile's start: without a level
    // record the profile could not be made.
    void CheckFields(Engine::FieldCheck& check) const {
        // A single record is enough: it makes a ladder whose only level is 0 and which is at its
        // top from the start.
        if (_levelsData.empty()) {
            check.Problem("_levelsData",
                          "has 0 level record(s); an upgrade ladder needs at least 1");
        }
    }

private:
    // Held without ownership. Its address matters: UpgradesComponent::Find compares this pointer
    // to pick the ladder of a stat.
    TModel* _model = nullptr;
    ModifierType _modifierType = ModifierType::Flat;
    // The index is the level, so reordering the records changes what a saved level means.
    std::vector<StatUpgradeLevel<TValue>> _levelsData;
};

// A ladder seen without its value type, so that float, int and unsigned ladders fit in one list
// and can be bought, saved and restored alike. Code that needs the values themselves goes through
// ISpecificStatUpgrades.
class IStatUpgrades : public virtual IIdentified {
public:
    virtual IStatModel* StatModel() const = 0;
    virtual bool IsMaxLevel() const = 0;
    virtual const CurrencyVolume& PassPrice() const = 0;
    virtual Engine::EventView<> LevelChanged() = 0;
    virtual int32_t Level() const = 0;
    virtual int32_t LevelsAmount() const = 0;
    virtual void SetLevel(int32_t level) = 0;
    virtual void IncreaseLevel() = 0;
    // Puts the modifier of the current level back on the stat, made anew
    // from the level record (its tuning edited while the game runs); the
    // level stays and nobody is told of a change of level. A ladder that
    // keeps no modifier has none to make.
    virtual void RefreshModifier() {}
};

// The typed side of a ladder. UpgradesComponent::Find casts to it, and a ladder of another value
// type fails that cast and is passed over.
template <class TValue>
class ISpecificStatUpgrades : public IStatUpgrades {
public:
    virtual ZembrinGames::Tessel::Stats::StatModel<TValue>* SpecificStatModel() const = 0;
    virtual TValue CurrentModifierValue() const = 0;
    virtual TValue NextModifierValue() const = 0;
};

// One stat's ladder: it keeps exactly one modifier on its stat, made from
// the record of its current level, and replaces it at every level change.
template <class TValue, class TModel, class TCreator, class TModifier>
class StatUpgrades : public Content<TCreator>, public ISpecificStatUpgrades<TValue> {
public:
    // Not owned, and null until Initialize; the stats component has to outlive the ladder's use of
    // it.
    Stat<TValue>* TargetStat = nullptr;
    // Owned here while the stat is handed the raw pointer, so a modifier must leave the stat
    // before this pointer lets go of it.
    std::unique_ptr<TModifier> Modifier;

    // Answers calls made through the ladder interfaces with the content's id, the one saved as
    // creatorId.
    const Id& GetId() const override { return Content<TCreator>::GetId(); }

    ZembrinGames::Tessel::Stats::StatModel<TValue>* SpecificStatModel() const override {
        return this->SpecificModel()->Model();
    }
    IStatModel* StatModel() const override { return SpecificStatModel(); }
    ModifierType GetModifierType() const { return this->SpecificModel()->GetModifierType(); }
    const std::vector<StatUpgradeLevel<TValue>>& LevelsData() const {
        return this->SpecificModel()->LevelsData();
    }
    // The number of steps that can be bought, which is also the highest level: four records give
    // 3. The cast comes before the subtraction so that an empty table gives -1 and does not wrap
    // around as an unsigned size.
    int32_t LevelsAmount() const override { return static_cast<int32_t>(LevelsData().size()) - 1; }
    // Greater-or-equal also covers an empty table (0 against -1) and a level left beyond the end
    // when the table has become shorter.
    bool IsMaxLevel() const override { return _level >= LevelsAmount(); }
    int32_t Level() const override { return _level; }
    const StatUpgradeLevel<TValue>& CurrentLevelData() const { return LevelAt(_level); }
    // Throws at the top level, where no next record exists; NextModifierValue does the same, so
    // check IsMaxLevel before calling either.
    const StatUpgradeLevel<TValue>& NextLevelData() const { return LevelAt(_level + 1); }
    const CurrencyVolume& PassPrice() const override { return CurrentLevelData().passPrice; }
    TValue CurrentModifierValue() const override { return CurrentLevelData().value; }
    TValue NextModifierValue() const override { return NextLevelData().value; }
    Engine::EventView<> LevelChanged() override { return _levelChanged; }

    void Initialize(Tessel::Backbone::Users::Components::StatsComponent& stats) {
        TargetStat = &stats.Find<TValue>(SpecificStatModel());
    }

    // The level is stored and announced before its record is looked up, so callers pass one from 0
    // to LevelsAmount(); UpgradesComponent::SetPayload clamps saved levels for this reason.
    // Setting the level the ladder already has still raises the event and replaces the modifier.
    void SetLevel(int32_t level) override {
        _level = level;
        _levelChanged.Raise();  // handlers see the new level, the stat still the old modifier
        // Made before the old modifier is taken off, so a failed lookup leaves that one on the
        // stat.
        auto made = CreateModifier();
        // The first call has nothing to remove. Later ones must remove before the assignment
        // below, which destroys the old modifier while the stat would still point to it.
        if (Modifier) {
            TargetStat->RemoveModifier(Modifier.get());
        }
        Modifier = std::move(made);
        TargetStat->AddModifier(Modifier.get());
    }

    void RefreshModifier() override {
        // Before the first SetLevel there is no modifier on the stat to exchange.
        if (!Modifier || !TargetStat) {
            return;
        }
        auto made = CreateModifier();
        // Both modifiers are alive during the exchange; the old one is destroyed only by the
        // assignment that follows.
        TargetStat->ReplaceModifier(Modifier.get(), made.get());
        Modifier = std::move(made);
    }

    void IncreaseLevel() override {
        // With three records this throws at level 2. It is a guard for callers that skipped
        // IsMaxLevel, which BuyNextLevel asks before taking any payment.
        if (_level == LevelsAmount()) {
            throw Engine::InvalidOperation("Max MoveSpeed level already reached!");
        }
        SetLevel(_level + 1);
    }

    std::unique_ptr<TModifier> CreateModifier() const {
        return std::make_unique<TModifier>(CurrentLevelData().value, GetModifierType(),
                                           SpecificStatModel());
    }

private:
    // With three records, 0 to 2 pass while -1 and 3 throw. The reference points into the
    // creator's table, so do not keep it across a change of that table.
    const StatUpgradeLevel<TValue>& LevelAt(int32_t level) const {
        const auto& levels = LevelsData();
        if (level < 0 || static_cast<size_t>(level) >= levels.size()) {
            throw Engine::IndexOutOfRange();
        }
        return levels[static_cast<size_t>(level)];
    }

    int32_t _level = 0;
    Engine::Event<> _levelChanged;
};

class FloatStatUpgrades;
class IntStatUpgrades;
class UintStatUpgrades;

class FloatStatUpgradesCreator final : public StatUpgradesCreator<float, FloatStatModel> {
protected:
    // Defined in the .cpp: the ladder it makes takes this creator as a template argument and is
    // complete only further down.
    std::shared_ptr<Tessel::Backbone::IContent> CreateConcreteInstance() override;
};
class IntStatUpgradesCreator final : public StatUpgradesCreator<int32_t, IntStatModel> {
protected:
    std::shared_ptr<Tessel::Backbone::IContent> CreateConcreteInstance() override;
};
class UintStatUpgradesCreator final : public StatUpgradesCreator<uint32_t, UintStatModel> {
protected:
    std::shared_ptr<Tessel::Backbone::IContent> CreateConcreteInstance() override;
};

class FloatStatUpgrades final
    : public StatUpgrades<float, FloatStatModel, FloatStatUpgradesCreator, FloatModifier> {};
class IntStatUpgrades final
    : public StatUpgrades<int32_t, IntStatModel, IntStatUpgradesCreator, IntModifier> {};
class UintStatUpgrades final
    : public StatUpgrades<uint32_t, UintStatModel, UintStatUpgradesCreator, UintModifier> {};

class UpgradesComponent;

// Lists the ladders a profile gets, with one list per value type because the creators of different
// value types are unrelated classes beyond Creator. A stat gets a ladder only if its creator is in
// one of these lists.
class UpgradesComponentCreator final : public Tessel::Backbone::Users::UserComponentCreator {
public:
    const std::vector<FloatStatUpgradesCreator*>& FloatStatUpgradesCreators() const {
        return _floatStatUpgradesCreators;
    }
    const std::vector<IntStatUpgradesCreator*>& IntStatUpgradesCreators() const {
        return _intStatUpgradesCreators;
    }
    const std::vector<UintStatUpgradesCreator*>& UintStatUpgradesCreators() const {
        return _uintStatUpgradesCreators;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_floatStatUpgradesCreators", self._floatStatUpgradesCreators);
        v.Field("_intStatUpgradesCreators", self._intStatUpgradesCreators);
        v.Field("_uintStatUpgradesCreators", self._uintStatUpgradesCreators);
    }

protected:
    std::shared_ptr<Tessel::Backbone::IContent> CreateConcreteInstance() override;

private:
    std::vector<FloatStatUpgradesCreator*> _floatStatUpgradesCreators;
    std::vector<IntStatUpgradesCreator*> _intStatUpgradesCreators;
    std::vector<UintStatUpgradesCreator*> _uintStatUpgradesCreators;
};

// Every ladder of the profile, made at level 0; saves and restores levels.
class UpgradesComponent final
    : public Tessel::Backbone::Users::UserComponent<UpgradesComponentCreator> {
public:
    struct UpgradeLevel {
        int32_t level = 0;
        Id creatorId;
        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("level", self.level);
            v.Field("creatorId", self.creatorId);
        }
    };
    struct UpgradesState {
        std::vector<UpgradeLevel> levels;
        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("levels", self.levels);
        }
    };

    // Empty until the user is assigned, so both Find methods throw before that. Shared pointers
    // keep each ladder, and with it its modifier, at a fixed address as the list grows.
    std::vector<std::shared_ptr<IStatUpgrades>> StatUpgrades;

    UpgradesComponent();

    // "Upgrades for given stat model not found" when the profile has none.
    template <class TValue>
    ISpecificStatUpgrades<TValue>& Find(
        const ZembrinGames::Tessel::Stats::StatModel<TValue>* model) const {
        // The cast sorts out other value types before the models are compared. If two ladders
        // share a stat model, the first in the list is returned.
        for (const auto& ladder : StatUpgrades) {
            auto* typed = dynamic_cast<ISpecificStatUpgrades<TValue>*>(ladder.get());
            if (typed && typed->SpecificStatModel() == model) {
                return *typed;
            }
        }
        throw Engine::InvalidOperation("Upgrades for given stat model not found");
    }

    // TValue must be the ladder's own value type: asking for the id of an int ladder as float
    // throws just as an unknown id does.
    template <class TValue>
    ISpecificStatUpgrades<TValue>& Find(const Id& id) const {
        for (const auto& ladder : StatUpgrades) {
            auto* typed = dynamic_cast<ISpecificStatUpgrades<TValue>*>(ladder.get());
            if (typed && typed->GetId() == id) {
                return *typed;
            }
        }
        throw Engine::InvalidOperation("Upgrades for Id#" + id.Guid().value_or("") + " not found");
    }

    SerializableQueue<std::string> GetPayload() const override;
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;

private:
    void OnUserAssigned();
    // One level record per ladder, in the component's order.
    UpgradesState State() const;
};

// The purchase step of the upgrades screen: pay the pass price, then raise
// the level. A failed payment ends it with the level unchanged.
void BuyNextLevel(IStatUpgrades& ladder,
                  Tessel::Backbone::Users::Components::EconomicComponent& economy);

}  // namespace Zembrin::Bramblewick::Users::Upgrades
