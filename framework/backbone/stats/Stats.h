/*
 * Computes numbers from an initial value and an ordered list of modifiers. A creator's data pairs
 * each initial value with a model asset, and Create turns the pair into a stat. A modifier names
 * the same model, finds its stat in a StatsContainer by number kind and model, and adds itself
 * there. Every change to the list or the initial value recounts the result from the start and
 * stores it in the stat's reactive value. Stats are owned by their container, while models and
 * modifiers are only pointed to and must outlive their use.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "framework/backbone/Content.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"

namespace ZembrinGames::Tessel::Stats {

using Zembrin::Tessel::Backbone::Content;
using Zembrin::Tessel::Backbone::Creator;
using Zembrin::Tessel::Backbone::IdentifiedAsset;
using Zembrin::Tessel::Backbone::IIdentified;
using Zembrin::Tessel::Backbone::IReadonlyReactive;
using Zembrin::Tessel::Backbone::Reactive;

enum class ModifierType : int16_t { Flat = 0, Multiply = 1 };

class IStatModel : public virtual IIdentified {
public:
    virtual const std::type_info& ValueType() const = 0;
    virtual bool IsIncreasePositive() const = 0;
};

// The identity of one stat (movement speed, hoover power...), per number kind.
template <class TValue>
class StatModel : public IdentifiedAsset, public IStatModel {
public:
    // The qualified call is needed; a plain GetId() here would call itself without end.
    const Zembrin::Tessel::Backbone::Id& GetId() const override { return IdentifiedAsset::GetId(); }
    const std::type_info& ValueType() const override { return typeid(TValue); }
    bool IsIncreasePositive() const override { return _isIncreasePositive; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_isIncreasePositive", self._isIncreasePositive);
    }

private:
    bool _isIncreasePositive = true;
};

class FloatStatModel final : public StatModel<float> {};
class IntStatModel final : public StatModel<int32_t> {};
class UintStatModel final : public StatModel<uint32_t> {};

class IStatBase {
public:
    virtual ~IStatBase() = default;
    virtual IStatModel* Model() const = 0;
    virtual bool IsIncreasePositive() const = 0;
};

template <class TValue>
class IModifier {
public:
    virtual ~IModifier() = default;
    virtual TValue Change() const = 0;
    virtual ModifierType GetModifierType() const = 0;
    virtual StatModel<TValue>* GetStatModel() const = 0;
    virtual TValue ModifyStatValue(TValue value) const = 0;
};

namespace Detail {
// Flat adds; any other type multiplies by (change + 1). Integers wrap.
template <class TValue>
TValue Modify(TValue value, TValue change, ModifierType type) {
    if constexpr (std::is_floating_point_v<TValue>) {
        // With a value of 10 and a change of 0.5, Flat gives 10.5 and Multiply gives 15.
        return type == ModifierType::Flat ? value + change : (change + 1.0f) * value;
    } else {
        // Unsigned arithmetic gives overflow a defined result, where signed overflow would be
        // undefined. Negative changes still work: a Multiply change of -1 becomes 4294967295, plus
        // 1 wraps to 0, and the stat becomes 0.
        const auto v = static_cast<uint32_t>(value);
        const auto c = static_cast<uint32_t>(change);
        return static_cast<TValue>(type == ModifierType::Flat ? v + c : v * (c + 1u));
    }
}
}  // namespace Detail

template <class TValue>
class IStat : public IStatBase {
public:
    virtual TValue Initial() const = 0;
    virtual IReadonlyReactive<TValue>& Current() = 0;
    virtual void AddModifier(IModifier<TValue>* modifier) = 0;
    virtual void RemoveModifier(IModifier<TValue>* modifier) = 0;
};

// A number of the profile: its initial value passed through its modifiers
// in the order they were added. The current value is reactive.
template <class TValue>
class Stat : public IStat<TValue> {
public:
    bool IsInitialized = false;

    // Allowed once. The list is added behind modifiers already present and must hold no null
    // pointers, since counting calls through each one.
    void Initialize(IStatModel* model, TValue initial,
                    const std::vector<IModifier<TValue>*>& modifiers = {}) {
        if (IsInitialized) {
            throw Engine::InvalidOperation("Already initialized");
        }
        _model = model;
        _modifiers.insert(_modifiers.end(), modifiers.begin(), modifiers.end());
        _initial = initial;
        // This puts a new object in place of the earlier one, so take a reference from Current()
        // only after Initialize.
        _current = std::make_unique<Reactive<TValue>>(_initial);
        // Must follow the three assignments above: it reads _initial and _modifiers and writes
        // into _current.
        RecountCurrent();
        IsInitialized = true;
    }

    TValue Initial() const override { return _initial; }
    IReadonlyReactive<TValue>& Current() override { return *_current; }
    TValue CurrentValue() const { return _current->Value(); }
    IStatModel* Model() const override { return _model; }
    // A stat without a model answers false.
    bool IsIncreasePositive() const override { return _model && _model->IsIncreasePositive(); }
    const std::vector<IModifier<TValue>*>& Modifiers() const { return _modifiers; }

    void AddModifier(IModifier<TValue>* modifier) override {
        if (!modifier) {
            throw Engine::BadArgument("A missing modifier cannot be added");
        }
        // Duplicates are not filtered: the same modifier added twice applies twice, and each
        // removal takes out one entry.
        _modifiers.push_back(modifier);
        RecountCurrent();
    }

    void RemoveModifier(IModifier<TValue>* modifier) override {
        if (!modifier) {
            throw Engine::BadArgument("A missing modifier cannot be removed");
        }
        for (auto it = _modifiers.begin(); it != _modifiers.end(); ++it) {
            if (*it == modifier) {
                // Erasing invalidates the iterator, so the loop must be left right after the
                // recount.
                _modifiers.erase(it);
                RecountCurrent();
                return;
            }
        }
        throw Engine::Exception("Modifier is not in list of modifers!");
    }

    // Starts again from _initial rather than undoing a step on the current value, which could not
    // work in general: after a multiplication by 0 the earlier number is gone.
    void RecountCurrent() { _current->SetValue(CountCurrentValue(_initial)); }
    // `modifier` in the place of `old`, keeping the order they apply in.
    void ReplaceModifier(IModifier<TValue>* old, IModifier<TValue>* modifier) {
        auto it = std::find(_modifiers.begin(), _modifiers.end(), old);
        // Both cases are refused before the list changes. Removing and adding instead would move
        // the modifier to the end and could change the result.
        if (it == _modifiers.end() || !modifier) {
            throw Engine::Exception("Modifier is not in list of modifers!");
        }
        *it = modifier;
        RecountCurrent();
    }
    // A new initial value (its creator's tuning edited while the game runs).
    void SetInitial(TValue initial) {
        // The modifiers stay and are applied again. With one Flat change of 5, going from 10 to 20
        // moves the current value from 15 to 25.
        _initial = initial;
        RecountCurrent();
    }

protected:
    virtual TValue CountCurrentValue(TValue basic) const {
        TValue value = basic;
        // Order matters: from 10, Flat 5 then Multiply 1 gives 30, while Multiply 1 then Flat 5
        // gives 25.
        for (const IModifier<TValue>* modifier : _modifiers) {
            value = modifier->ModifyStatValue(value);
        }
        return value;
    }

private:
    TValue _initial{};
    // Created up front so that reading the value or adding a modifier does not meet a null pointer
    // before Initialize.
    std::unique_ptr<Reactive<TValue>> _current = std::make_unique<Reactive<TValue>>();
    IStatModel* _model = nullptr;
    // Not owned. A modifier has to be removed before it is destroyed, or the next recount calls
    // through a dangling pointer.
    std::vector<IModifier<TValue>*> _modifiers;
};

class FloatStat final : public Stat<float> {};
class IntStat final : public Stat<int32_t> {};
class UintStat final : public Stat<uint32_t> {};

class StatsContainer;
class StatsContainerCreator;

template <class TValue>
class Modifier : public IModifier<TValue> {
public:
    Modifier() = default;
    Modifier(TValue change, ModifierType type, StatModel<TValue>* statModel)
        : _change(change), _modifierType(type), _statModel(statModel) {}

    TValue Change() const override { return _change; }
    ModifierType GetModifierType() const override { return _modifierType; }
    StatModel<TValue>* GetStatModel() const override { return _statModel; }
    TValue ModifyStatValue(TValue value) const override {
        return Detail::Modify(value, _change, _modifierType);
    }

    // Defined after StatsContainer, which is only declared at this point and whose Find it needs.
    virtual Stat<TValue>& GetStat(StatsContainer& container) const;
    // The stat stores this object's address, so the modifier must stay alive and in place until
    // DiscardModifier. Applying it twice adds it twice.
    void ApplyModifier(StatsContainer& container) { GetStat(container).AddModifier(this); }
    // Looks the stat up again by model, so it needs the same container and an unchanged
    // _statModel. Throws if the modifier was not applied.
    void DiscardModifier(StatsContainer& container) { GetStat(container).RemoveModifier(this); }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_change", self._change);
        v.Field("_modifierType", self._modifierType);
        v.Field("_statModel", self._statModel);
    }

private:
    TValue _change{};
    ModifierType _modifierType = ModifierType::Flat;
    StatModel<TValue>* _statModel = nullptr;
};

class FloatModifier final : public Modifier<float> {
public:
    using Modifier::Modifier;
};
class IntModifier final : public Modifier<int32_t> {
public:
    using Modifier::Modifier;
};
class UintModifier final : public Modifier<uint32_t> {
public:
    using Modifier::Modifier;
};

// TStat must offer Initialize, and TModel must convert to IStatModel; the aliases below keep the
// number kind of all three arguments the same.
template <class TValue, class TStat, class TModel>
struct StatCreationData {
    TValue _initialValue{};
    TModel* model = nullptr;

    // Each call makes a separate stat owned by the caller, without modifiers, so its current value
    // equals the initial one.
    std::unique_ptr<TStat> Create() const {
        auto stat = std::make_unique<TStat>();
        stat->Initialize(model, _initialValue);
        return stat;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_initialValue", self._initialValue);
        v.Field("model", self.model);
    }
};

using FloatStatCreationData = StatCreationData<float, FloatStat, FloatStatModel>;
using IntStatCreationData = StatCreationData<int32_t, IntStat, IntStatModel>;
using UintStatCreationData = StatCreationData<uint32_t, UintStat, UintStatModel>;

class StatsContainerCreator final : public Creator {
public:
    const std::vector<FloatStatCreationData>& FloatStats() const { return _floatStats; }
    const std::vector<IntStatCreationData>& IntStats() const { return _intStats; }
    const std::vector<UintStatCreationData>& UintStats() const { return _uintStats; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_floatStats", self._floatStats);
        v.Field("_intStats", self._intStats);
        v.Field("_uintStats", self._uintStats);
    }

protected:
    std::shared_ptr<Zembrin::Tessel::Backbone::IContent> CreateConcreteInstance() override;

private:
    std::vector<FloatStatCreationData> _floatStats;
    std::vector<IntStatCreationData> _intStats;
    std::vector<UintStatCreationData> _uintStats;
};

class StatsContainer final : public Content<StatsContainerCreator> {
public:
    StatsContainer();

    const std::vector<std::unique_ptr<IStatBase>>& Stats() const { return _stats; }

    // The first stat of that number kind and that model (the same asset);
    // "Stat not found for model <name>" (invalid operation) otherwise.
    template <class TValue>
    Stat<TValue>& Find(const StatModel<TValue>* model) const {
        for (const auto& stat : _stats) {
            // Gives null for a stat of another number kind, which the test below then skips.
            auto* typed = dynamic_cast<Stat<TValue>*>(stat.get());
            // Compared by address, not by id, so two model assets with equal ids still count as
            // different. The cast brings both sides to the same base type.
            if (typed && typed->Model() == static_cast<const IStatModel*>(model)) {
                return *typed;
            }
        }
        throw Engine::InvalidOperation("Stat not found for model " +
                                       (model ? model->Name() : std::string("(none)")));
    }

private:
    void OnModelSet();
    // Each stat has its own allocation, so references returned by Find survive growth of this
    // vector and last as long as the stat stays in it.
    std::vector<std::unique_ptr<IStatBase>> _stats;
};

template <class TValue>
Stat<TValue>& Modifier<TValue>::GetStat(StatsContainer& container) const {
    // Throws InvalidOperation when the container has no stat for this model, and so do
    // ApplyModifier and DiscardModifier.
    return container.Find<TValue>(_statModel);
}

}  // namespace ZembrinGames::Tessel::Stats

namespace Zembrin::Tessel::Backbone::Users::Components {

class StatsComponent;

class StatsComponentCreator final : public UserComponentCreator {
public:
    // Null until a value is read in or set, and still owned elsewhere; callers should allow for
    // that.
    ZembrinGames::Tessel::Stats::StatsContainerCreator* StatsCreator() const {
        return _statsCreator;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // The base class reflects its own fields first; without this call they would be left out.
        UserComponentCreator::Reflect(self, v);
        v.Field("_statsCreator", self._statsCreator);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    ZembrinGames::Tessel::Stats::StatsContainerCreator* _statsCreator = nullptr;
};

// The profile's stats. Not saved: their values follow from the modifiers
// that the upgrade ladders put back.
class StatsComponent final : public UserComponent<StatsComponentCreator> {
public:
    // Has to be set before Find is used, which goes through it unchecked.
    std::shared_ptr<ZembrinGames::Tessel::Stats::StatsContainer> Stats;

    StatsComponent();

    template <class TValue>
    ZembrinGames::Tessel::Stats::Stat<TValue>& Find(
        const ZembrinGames::Tessel::Stats::StatModel<TValue>* model) const {
        // Returns a stat that can be changed even though this method is const, because the
        // container reaches its stats through pointers.
        return Stats->Find<TValue>(model);
    }

private:
    void OnModelSet();
};

}  // namespace Zembrin::Tessel::Backbone::Users::Components
