/*
 * Links authored creators to the run-time content they make, and provides queries and lookups over
 * items. A Creator makes a content and becomes its model, from which the content takes its Id. A
 * Query checks its own setup, feeds matching items to a fresh response and returns it; the
 * response type decides when to stop and whether finding nothing is an error. Tables narrow their
 * assets to the wanted type before running a query, while the free functions at the end search
 * anything that has Items().
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"
#include "framework/backbone/Identifiers.h"
#include "framework/backbone/Saving.h"

namespace Zembrin::Tessel::Economics {
class CurrenciesCollection;
}

namespace Zembrin::Tessel::Backbone {

using BackBone::ContentBase::Saveable;

// ICreator and IContent name each other, so one must be declared ahead.
class IContent;

// An identified asset that makes one kind of run-time content.
class ICreator : public virtual IIdentified {
public:
    virtual std::shared_ptr<IContent> Create() = 0;
};

// What a creator makes: it takes its creator (its model) and the model's Id.
class IContent : public Saveable {
public:
    virtual Engine::EventView<> ModelSet() = 0;
    virtual ICreator* Model() const = 0;
    virtual void SetModel(ICreator* model) = 0;
};

class Creator : public IdentifiedAsset, public ICreator {
public:
    // Makes the content and sets this creator as its model.
    std::shared_ptr<IContent> Create() override;

    // The same, as a T; "Unable to cast" (invalid cast) when it is not one,
    // after the content has been made and given its model.
    template <class T>
    std::shared_ptr<T> Create() {
        // Picks the plain overload, as T cannot be deduced from an empty argument list.
        std::shared_ptr<IContent> content = Create();
        auto cast = std::dynamic_pointer_cast<T>(content);
        if (!cast) {
            throw Engine::InvalidCast("Unable to cast");
        }
        return cast;
    }

    // Both bases share one virtual IIdentified, so the asset's Id is also what ICreator reports.
    const Id& GetId() const override { return IdentifiedAsset::GetId(); }

protected:
    virtual std::shared_ptr<IContent> CreateConcreteInstance() = 0;
};

// TModel must convert to ICreator. The model is held by raw pointer and not owned, so it has to
// outlive its use here.
template <class TModel>
class Content : public IContent {
public:
    Engine::EventView<> ModelSet() override { return _modelSet; }
    ICreator* Model() const override { return _model; }
    TModel* SpecificModel() const { return _model; }
    // A content has no Id of its own: its model's, or absent before one is set.
    const Id& GetId() const override {
        // Static, because the method returns a reference that must outlive the call.
        static const Id absent;
        return _model ? _model->GetId() : absent;
    }

    void SetModel(ICreator* model) override {
        // Checked before null, so passing null to a content that has a model reports the model as
        // already set.
        if (_model) {
            throw Engine::OperationCancelled("Model is already set!");
        }
        if (!model) {
            throw Engine::NullReference("Null model can not be set");
        }
        auto* specific = dynamic_cast<TModel*>(model);
        if (!specific) {
            throw Engine::OperationCancelled("Not correct model type caught");
        }
        // Stored before the raise, so handlers can read Model(). If one throws, the model stays
        // set and another SetModel is refused.
        _model = specific;
        _modelSet.Raise();  // unguarded: a throwing handler leaves SetModel
    }

protected:
    TModel* _model = nullptr;

private:
    Engine::Event<> _modelSet;
};

// --- Queries over sequences of items -------------------------------------

template <class TItem>
class IResponse {
public:
    virtual ~IResponse() = default;
    virtual bool IsFilled() const = 0;
    virtual void HandleItem(TItem* item) = 0;
    virtual void OnQueryComplete() = 0;
};

template <class TItem>
class Response : public IResponse<TItem> {
public:
    void OnQueryComplete() override {}
};

// The first matching item, or nothing when none matched.
template <class TItem>
class NullableItemResponse : public Response<TItem> {
public:
    TItem* Result = nullptr;
    // Kept apart from Result because a predicate may accept a null item, and that still counts as
    // a result.
    bool ResultWasSet = false;
    bool IsFilled() const override { return ResultWasSet; }
    void HandleItem(TItem* item) override {
        // Query stops once IsFilled is true, so this fires only when a second item is handed over
        // some other way.
        if (ResultWasSet) {
            throw Engine::OperationCancelled("Result was already set");
        }
        Result = item;
        ResultWasSet = true;
    }
};

// The first matching item; "No result for query" when none matched.
template <class TItem>
class ItemResponse : public NullableItemResponse<TItem> {
public:
    void OnQueryComplete() override {
        if (!this->ResultWasSet) {
            throw Engine::NullReference("No result for query");
        }
    }
};

template <class TItem>
class ItemsCollectionResponse : public Response<TItem> {
public:
    std::vector<TItem*> resultCache;
    const std::vector<TItem*>& Result() const { return resultCache; }
    // Never filled, so the query goes through the whole list; no matches simply leaves an empty
    // result.
    bool IsFilled() const override { return false; }
    void HandleItem(TItem* item) override { resultCache.push_back(item); }
};

template <class TResponse, class TItem>
class IQuery {
public:
    virtual ~IQuery() = default;
    virtual bool Predicate(TItem* item) const = 0;
    virtual TResponse ProcessQuery(const std::vector<TItem*>& items) const = 0;
};

// Hands each item that passes the predicate to a fresh response, in order,
// until the response is filled.
template <class TResponse, class TItem>
class Query : public IQuery<TResponse, TItem> {
public:
    TResponse ProcessQuery(const std::vector<TItem*>& items) const override {
        // Runs before the loop, so an unset query throws even for an empty list.
        Guard();
        TResponse response;
        for (size_t index = 0; index < items.size();) {
            TItem* item = items[index];
            if (this->Predicate(item)) {
                response.HandleItem(item);
            }
            ++index;
            // With items a, b, c and a single-item response, a match on b stops the loop here and
            // c is never tested. OnQueryComplete still runs.
            if (response.IsFilled()) {
                break;
            }
        }
        response.OnQueryComplete();
        return response;
    }

protected:
    virtual void Guard() const {}
};

template <class TResponse, class TItem>
class IdQuery : public Query<TResponse, TItem> {
public:
    Id TargetId;
    IdQuery() = default;
    explicit IdQuery(Id id) : TargetId(std::move(id)) {}
    void SetTargetId(Id id) { TargetId = std::move(id); }
    bool Predicate(TItem* item) const override {
        // A null item, or one that is not IIdentified, casts to null and does not match.
        auto* identified = dynamic_cast<const IIdentified*>(item);
        return identified && identified->GetId() == TargetId;
    }

protected:
    void Guard() const override {
        // An absent target would equal the absent Id of any item that has none, so it is refused
        // up front.
        if (TargetId == Id()) {
            throw Engine::NullReference("Id is not set");
        }
    }
};

// A type to test items against: "is a T, or derives from it".
template <class TItem>
struct TypeDescriptor {
    std::function<bool(TItem*)> matches;
    template <class T>
    static TypeDescriptor Of() {
        // The cast gives null for a null item, so null matches no type.
        return {[](TItem* item) { return dynamic_cast<T*>(item) != nullptr; }};
    }
};

template <class TResponse, class TItem>
class TypeQuery : public Query<TResponse, TItem> {
public:
    std::optional<TypeDescriptor<TItem>> TargetType;
    TypeQuery() = default;
    explicit TypeQuery(TypeDescriptor<TItem> type) : TargetType(std::move(type)) {}
    void SetTargetType(TypeDescriptor<TItem> type) { TargetType = std::move(type); }
    // Relies on Guard having run: TargetType is dereferenced without a check.
    bool Predicate(TItem* item) const override { return TargetType->matches(item); }

protected:
    void Guard() const override {
        if (!TargetType) {
            throw Engine::NullReference("Type is not set");
        }
    }
};

template <class TResponse, class TItem>
class GenericTypeQuery : public Query<TResponse, TItem> {
public:
    // The type is already settled by TItem, for instance when a table narrows its items, so only
    // nulls are turned away.
    bool Predicate(TItem* item) const override { return item != nullptr; }
};

template <class TResponse, class TItem>
class PredicateQuery : public Query<TResponse, TItem> {
public:
    PredicateQuery() = default;
    explicit PredicateQuery(std::function<bool(TItem*)> test) : _predicate(std::move(test)) {}
    void SetPredicate(std::function<bool(TItem*)> test) { _predicate = std::move(test); }
    // Null items reach the test when ProcessQuery is given a raw list; a table's narrowing drops
    // them first.
    bool Predicate(TItem* item) const override { return _predicate(item); }

protected:
    void Guard() const override {
        if (!_predicate) {
            throw Engine::NullReference("Predicate is not set");
        }
    }

private:
    std::function<bool(TItem*)> _predicate;
};

// The items of a sequence that are a T, in order.
template <class T, class TItem>
std::vector<T*> NarrowTo(const std::vector<TItem*>& items) {
    std::vector<T*> narrowed;
    for (TItem* item : items) {
        // Null entries fail the cast and are left out, so the result can be shorter than the
        // input.
        if (auto* t = dynamic_cast<T*>(item)) {
            narrowed.push_back(t);
        }
    }
    return narrowed;
}

// --- Tables -----------------------------------------------------------------

// An identified asset holding an ordered list of assets.
template <class TItem>
class AssetTable : public IdentifiedAsset {
public:
    const std::vector<TItem*>& Items() const { return _items; }

    template <class TResponse, class TResultItem>
    TResponse ProcessQuery(const Query<TResponse, TResultItem>& query) const {
        // A table of A, B, A queried for A items hands the query just the two As, still in table
        // order.
        return query.ProcessQuery(NarrowTo<TResultItem>(_items));
    }

    bool TryAdd(TItem* item) {
        if (Contains(item)) {
            return false;
        }
        _items.push_back(item);
        return true;
    }
    int IndexOf(const TItem* item) const {
        for (size_t i = 0; i < _items.size(); ++i) {
            // Compares addresses, so two assets with equal Ids are different entries.
            if (_items[i] == item) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    bool Contains(const TItem* item) const { return item && IndexOf(item) >= 0; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_items", self._items);
    }

protected:
    std::vector<TItem*> _items;
};

template <class TItem>
class IdentifiedAssetTable : public AssetTable<TItem> {
public:
    // "No result for query" when absent from the table; "Id is not set" for an absent Id.
    TItem* operator[](const Id& id) const {
        // ItemResponse is filled by the first match, so with duplicate Ids the earlier entry wins.
        return this->ProcessQuery(IdQuery<ItemResponse<TItem>, TItem>(id)).Result;
    }
    TItem* operator[](const std::string& text) const { return (*this)[Id(text)]; }
    // An absent Id does not throw here, unlike in operator[]. This overload would hide the base's
    // pointer version, hence the using below.
    bool Contains(const Id& id) const {
        for (TItem* item : this->_items) {
            if (item && item->GetId() == id) {
                return true;
            }
        }
        return false;
    }
    using AssetTable<TItem>::Contains;
};

// Every identified asset the saved profile may name, so that stored Ids can
// be turned back into creators; and the currencies the balances name.
class ContentTable : public IdentifiedAssetTable<IdentifiedAsset> {
public:
    Economics::CurrenciesCollection* GetCurrenciesCollection() const {
        return _currenciesCollection;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // This Reflect hides the base's, so _items is visited only through this call.
        AssetTable::Reflect(self, v);
        v.Field("_currenciesCollection", self._currenciesCollection);
    }

private:
    Economics::CurrenciesCollection* _currenciesCollection = nullptr;
};

// --- Extension operations on anything with Items() of identified items ------

template <class TContent, class Q>
std::vector<TContent*> GetItems(const Q& queryable) {
    std::vector<TContent*> result;
    for (auto&& item : queryable.Items()) {
        // &*item turns raw and smart pointers alike into a plain pointer for the cast.
        if (auto* t = dynamic_cast<TContent*>(&*item)) {
            result.push_back(t);
        }
    }
    return result;
}

template <class TContent, class Q, class Test>
std::vector<TContent*> GetItems(const Q& queryable, Test test) {
    std::vector<TContent*> result;
    for (TContent* item : GetItems<TContent>(queryable)) {
        if (test(item)) {
            result.push_back(item);
        }
    }
    return result;
}

template <class Q>
bool ContainsId(const Q& queryable, const Id& id) {
    for (auto&& item : queryable.Items()) {
        if (item && item->GetId() == id) {
            return true;
        }
    }
    return false;
}

// Only a TContent counts: if just an item of another type has the Id, the untyped overload gives
// true and this one false.
template <class TContent, class Q>
bool ContainsId(const Q& queryable, const Id& id) {
    for (TContent* item : GetItems<TContent>(queryable)) {
        if (item->GetId() == id) {
            return true;
        }
    }
    return false;
}

template <class TContent, class Q>
bool ContainsItem(const Q& queryable, const TContent* content) {
    for (auto&& item : queryable.Items()) {
        // Identity is by address, not by Id.
        if (&*item == content) {
            return true;
        }
    }
    return false;
}

// [[noreturn]] lets FindItem end in this call without a return statement.
[[noreturn]] void FailNoMatchingElement();

// The first match in order wins, and no match is a failure, not null.
template <class TContent, class Q>
TContent* FindItem(const Q& queryable, const Id& id) {
    for (TContent* item : GetItems<TContent>(queryable)) {
        if (item->GetId() == id) {
            return item;
        }
    }
    FailNoMatchingElement();
}

template <class TContent, class Q>
TContent* FindItem(const Q& queryable) {
    auto items = GetItems<TContent>(queryable);
    if (items.empty()) {
        FailNoMatchingElement();
    }
    return items.front();
}

template <class TContent, class Q>
TContent* GetRandomItem(const Q& queryable) {
    auto items = GetItems<TContent>(queryable);
    if (items.empty()) {
        FailNoMatchingElement();
    }
    // Between must leave out its upper bound: with three items it gets 0 and 3, and valid indexes
    // are 0 to 2.
    return items[static_cast<size_t>(
        Engine::Random::Between(0, static_cast<int32_t>(items.size())))];
}

}  // namespace Zembrin::Tessel::Backbone
