/*
 * Holds a queue, a stack and a dictionary in plain vectors that a field visitor can store and
 * load. The queue and the stack share one list-backed base and differ in the end they take from.
 * The dictionary keeps a hash map for lookup, a key vector for order and a public list as the
 * stored form. Its edits touch all three, while OnBeforeStore and OnAfterLoad bring the list and
 * the map back in step around a store or a load. After a load, OnAfterLoad has to run before
 * lookups can see the new pairs.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"

namespace Zembrin::Tessel::Backbone {

// The queue operations alone, so that callers need not know how the items are stored.
template <class T>
class IQueue {
public:
    virtual ~IQueue() = default;
    virtual uint32_t Count() const = 0;
    virtual void Clear() = 0;
    virtual bool Contains(const T& item) const = 0;
    virtual const T& Peek() const = 0;
    virtual T Dequeue() = 0;
    virtual void Enqueue(T item) = 0;
};

namespace Detail {

// The stored list behind a queue or a stack, and what both answer from it.
template <class TItem, class TInterface>
class ListBacked : public TInterface {
public:
    uint32_t Count() const override { return static_cast<uint32_t>(_items.size()); }
    void Clear() override { _items.clear(); }
    // A linear search, so the item type needs operator==.
    bool Contains(const TItem& item) const override {
        return std::find(_items.begin(), _items.end(), item) != _items.end();
    }
    const std::vector<TItem>& Items() const { return _items; }
    // Order counts: two lists with the same items in another sequence are unequal.
    bool operator==(const ListBacked& other) const { return _items == other._items; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_items", self._items);
    }

protected:
    // Guards the calls that read or remove an item, since front, back and pop_back on an empty
    // vector are undefined behaviour. Callers get IndexOutOfRange instead.
    void RequireItems() const {
        if (_items.empty()) {
            throw Engine::IndexOutOfRange();
        }
    }
    std::vector<TItem> _items;
};

}  // namespace Detail

// A first-in first-out queue stored as its list, front first.
template <class TItem>
class SerializableQueue final : public Detail::ListBacked<TItem, IQueue<TItem>> {
public:
    const TItem& Peek() const override {
        this->RequireItems();
        return this->_items.front();
    }
    TItem Dequeue() override {
        this->RequireItems();
        // The item is moved out before the erase, which shifts the others down by one. From 7, 8,
        // 9 this returns 7 and leaves 8, 9, at a cost that grows with the queue's length.
        TItem front = std::move(this->_items.front());
        this->_items.erase(this->_items.begin());
        return front;
    }
    void Enqueue(TItem item) override { this->_items.push_back(std::move(item)); }
};

// The same shape as the queue's interface, with Pop and Push working on one end.
template <class T>
class IStack {
public:
    virtual ~IStack() = default;
    virtual uint32_t Count() const = 0;
    virtual void Clear() = 0;
    virtual bool Contains(const T& item) const = 0;
    virtual const T& Peek() const = 0;
    virtual T Pop() = 0;
    virtual void Push(T item) = 0;
};

// A last-in first-out stack stored as its list, top last.
template <class TItem>
class SerializableStack final : public Detail::ListBacked<TItem, IStack<TItem>> {
public:
    const TItem& Peek() const override {
        this->RequireItems();
        return this->_items.back();
    }
    TItem Pop() override {
        this->RequireItems();
        // Taking from the back shifts nothing: from 7, 8, 9 this returns 9 and leaves 7, 8.
        TItem top = std::move(this->_items.back());
        this->_items.pop_back();
        return top;
    }
    void Push(TItem item) override { this->_items.push_back(std::move(item)); }
};

namespace Detail {
// Tells whether a key stands for no value: a null pointer, or an optional-like key without one.
// Other key types are always present, so an empty string is a usable key.
template <class T>
bool IsAbsentKey(const T& key) {
    if constexpr (std::is_pointer_v<T>) {
        return key == nullptr;
    } else if constexpr (requires { key.has_value(); }) {
        return !key.has_value();
    } else {
        return false;
    }
}
}  // namespace Detail

// A map stored as a list of pairs. The map is the truth; the list is its
// stored image, rebuilt before storing and read back after loading (the
// first pair of a key wins; pairs with an absent key are skipped).
template <class TKey, class TValue, class Hash = std::hash<TKey>>
class SerializableDictionary {
public:
    struct KeyValuePair {
        TKey Key{};
        TValue Value{};
        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("Key", self.Key);
            v.Field("Value", self.Value);
        }
    };

    bool IsReadOnly = false;

    size_t Count() const { return _order.size(); }
    bool ContainsKey(const TKey& key) const { return _dict.count(key) > 0; }
    // When the key is missing, value keeps what the caller had in it.
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = _dict.find(key);
        if (it == _dict.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    const TValue& At(const TKey& key) const {
        auto it = _dict.find(key);
        if (it == _dict.end()) {
            throw Engine::KeyNotFound();
        }
        return it->second;
    }
    // Throws on a known key before anything changes, so the map, the order and the list stay as
    // they were.
    void Add(const TKey& key, TValue value) {
        if (_dict.count(key)) {
            throw Engine::BadArgument("An item with the same key has already been added.");
        }
        _dict.emplace(key, value);
        _order.push_back(key);
        list.push_back({key, std::move(value)});
    }
    // Adds or overwrites. A known key keeps its place in the order; only its value changes.
    void Set(const TKey& key, TValue value) {
        auto it = _dict.find(key);
        if (it == _dict.end()) {
            _dict.emplace(key, value);
            _order.push_back(key);
        } else {
            it->second = value;
        }
        // The list is searched on its own, as it may lack a key the map has or hold one the map
        // lacks. The value was copied into the map above, so it can be moved here.
        for (auto& pair : list) {
            if (pair.Key == key) {
                pair.Value = std::move(value);
                return;
            }
        }
        list.push_back({key, std::move(value)});
    }
    bool Remove(const TKey& key) {
        if (!_dict.erase(key)) {
            return false;
        }
        // A key found in the map is also in _order, exactly once, so the search can't come back
        // empty.
        _order.erase(std::find(_order.begin(), _order.end(), key));
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const KeyValuePair& p) { return p.Key == key; });
        if (it != list.end()) {
            list.erase(it);
        }
        return true;
    }
    bool Contains(const KeyValuePair& pair) const {
        auto it = _dict.find(pair.Key);
        return it != _dict.end() && it->second == pair.Value;
    }
    // Removes only if the stored value matches too; a pair with the right key and another value
    // returns false and stays.
    bool Remove(const KeyValuePair& pair) { return Contains(pair) && Remove(pair.Key); }
    void Clear() {
        _dict.clear();
        _order.clear();
        list.clear();
    }
    // The pairs in the map's order.
    std::vector<KeyValuePair> Pairs() const {
        std::vector<KeyValuePair> pairs;
        for (const auto& key : _order) {
            pairs.push_back({key, _dict.at(key)});
        }
        return pairs;
    }
    std::vector<TKey> Keys() const { return _order; }
    void CopyTo(std::vector<KeyValuePair>* array, int64_t arrayIndex) const {
        if (!array) {
            throw Engine::BadArgument("The array cannot be null.");
        }
        if (arrayIndex < 0) {
            throw Engine::ArgumentOutOfRange("The starting array index cannot be negative.");
        }
        // The free slots from arrayIndex on must hold the whole map. With 5 slots and 3 pairs,
        // index 2 fills slots 2 to 4, while index 3 leaves 2 slots and throws before anything is
        // written.
        if (static_cast<int64_t>(array->size()) - arrayIndex < static_cast<int64_t>(Count())) {
            throw Engine::BadArgument(
                "The destination array has fewer elements than the collection.");
        }
        size_t at = static_cast<size_t>(arrayIndex);
        for (const auto& pair : Pairs()) {
            (*array)[at++] = pair;
        }
    }
    SerializableDictionary CreateCopy() const {
        SerializableDictionary copy;
        for (const auto& pair : list) {
            copy.Add(pair.Key, pair.Value);
        }
        return copy;
    }

    void OnBeforeStore() const { list = Pairs(); }
    // Loaded pairs (a, 1), (b, 2), (a, 3) give a map of a = 1 and b = 2 in the order a, b. The
    // list itself keeps all three until OnBeforeStore next rebuilds it.
    void OnAfterLoad() {
        _dict.clear();
        _order.clear();
        for (const auto& pair : list) {
            if (Detail::IsAbsentKey(pair.Key) || _dict.count(pair.Key)) {
                continue;
            }
            _dict.emplace(pair.Key, pair.Value);
            _order.push_back(pair.Key);
        }
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("list", self.list);
    }

    // Refreshed from the map when stored, which does not change the map.
    mutable std::vector<KeyValuePair> list;

private:
    std::unordered_map<TKey, TValue, Hash> _dict;
    // The map's keys, each once, in the order they were added. The hash map has no dependable
    // order of its own, so Pairs and Keys take theirs from here.
    std::vector<TKey> _order;
};

}  // namespace Zembrin::Tessel::Backbone
