#pragma once

// A saveable choice of one key out of a keyed set of values (colours, in the
// words of its messages). The set comes from an editor-configured model; the
// choice is all it saves.
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/SerializableCollections.h"

namespace Zembrin::Tessel::Backbone {
class ContentTable;
}

namespace Zembrin::Tessel::Snippets {

template <class TKey, class TValue>
class KeyedCollectionModel {
public:
    Backbone::SerializableDictionary<TKey, TValue> items;

    // The first key of the items; invalid operation when there is none.
    TKey DefaultKey() const {
        if (items.Count() == 0) {
            throw Engine::InvalidOperation("The keyed collection's model has no items");
        }
        return items.Keys().front();
    }
    const TValue& DefaultValue() const { return items.At(DefaultKey()); }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("items", self.items);
    }
};

template <class TKey>
class IKeyedCollection {
public:
    virtual ~IKeyedCollection() = default;
    virtual TKey DefaultKey() const = 0;
    virtual TKey CurrentKey() const = 0;
    virtual Engine::EventView<> CurrentKeyChanged() = 0;
    virtual void SetCurrentKey(const TKey& key) = 0;
    virtual bool ContainsKey(const TKey& key) const = 0;
    virtual std::vector<TKey> GetKeys() const = 0;
};

template <class TKey, class TValue>
class KeyedCollection;

template <class TKey, class TValue>
struct KeyedCollectionState final
    : Backbone::IState<KeyedCollection<TKey, TValue>, Backbone::ContentTable> {
    int32_t currentColorIndex = -1;

    void Copy(const KeyedCollection<TKey, TValue>& collection) override {
        currentColorIndex = collection.CurrentKeyIndex();
    }
    // An index the keys do not reach leaves the collection as it is.
    KeyedCollection<TKey, TValue>& Paste(KeyedCollection<TKey, TValue>& collection,
                                         Backbone::ContentTable*) const override {
        if (currentColorIndex >= 0 &&
            static_cast<size_t>(currentColorIndex) < collection.GetKeys().size()) {
            collection.SetCurrentKeyByIndex(currentColorIndex);
        }
        return collection;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("currentColorIndex", self.currentColorIndex);
    }
};

template <class TKey, class TValue>
class KeyedCollection final
    : public Backbone::SaveableObject<KeyedCollection<TKey, TValue>,
                                      KeyedCollectionState<TKey, TValue>, Backbone::ContentTable>,
      public IKeyedCollection<TKey> {
public:
    using State = KeyedCollectionState<TKey, TValue>;

    // Takes the model's default key and a copy of its items. A current
    // index the new items do not reach goes back to none (the default key).
    void SetModel(const KeyedCollectionModel<TKey, TValue>& model) {
        _defaultKey = model.DefaultKey();
        _items = model.items.CreateCopy();
        if (_currentKeyIndex >= 0 && static_cast<size_t>(_currentKeyIndex) >= _items.Count()) {
            _currentKeyIndex = -1;
        }
    }

    TKey DefaultKey() const override { return _defaultKey; }
    TKey CurrentKey() const override {
        if (_currentKeyIndex < 0) {
            return _defaultKey;
        }
        return _items.Keys()[static_cast<size_t>(_currentKeyIndex)];
    }
    TValue CurrentValue() const { return _items.At(CurrentKey()); }
    // The place of the current key among the keys, -1 for the default key.
    int32_t CurrentKeyIndex() const { return _currentKeyIndex; }

    Engine::EventView<> CurrentKeyChanged() override { return _currentKeyChanged; }

    // "Color is not supported" (operation cancelled) for a key it lacks.
    void SetCurrentKey(const TKey& key) override {
        if (!_items.ContainsKey(key)) {
            throw Engine::OperationCancelled("Color is not supported");
        }
        SetCurrentKeyByIndex(IndexOfKey(key));
    }
    // Raises CurrentKeyChanged even when the index stays; "Color index is
    // not supported" (operation cancelled) outside the keys.
    void SetCurrentKeyByIndex(int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= _items.Count()) {
            throw Engine::OperationCancelled("Color index is not supported");
        }
        _currentKeyIndex = index;
        _currentKeyChanged.Raise();
    }
    int32_t IndexOfKey(const TKey& key) const {
        const std::vector<TKey> keys = _items.Keys();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    bool ContainsKey(const TKey& key) const override { return _items.ContainsKey(key); }
    std::vector<TKey> GetKeys() const override { return _items.Keys(); }
    std::vector<TValue> GetValues() const {
        std::vector<TValue> values;
        for (const auto& pair : _items.Pairs()) {
            values.push_back(pair.Value);
        }
        return values;
    }

private:
    TKey _defaultKey{};
    Backbone::SerializableDictionary<TKey, TValue> _items;
    int32_t _currentKeyIndex = -1;
    Engine::Event<> _currentKeyChanged;
};

}  // namespace Zembrin::Tessel::Snippets
