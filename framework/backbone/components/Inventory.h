/*
 * Holds content objects in the order they were added, shares their ownership with callers, and
 * announces additions and removals through events. Items come in either ready-made or from a
 * creator, and the creator's settings supply the default items and decide whether an id may be
 * held twice.
 */
#pragma once

#include <memory>
#include <vector>

#include "framework/backbone/Users.h"

namespace Zembrin::Tessel::Backbone::Users::Components {

class Inventory;

class InventoryCreator final : public UserComponentCreator {
public:
    const std::vector<Creator*>& DefaultItems() const { return _defaultItems; }
    bool ItemsMustBeExclusive() const { return _itemsMustBeExclusive; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_defaultItems", self._defaultItems);
        v.Field("_itemsMustBeExclusive", self._itemsMustBeExclusive);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    std::vector<Creator*> _defaultItems;
    // When true, adding through a creator whose id is already held throws.
    bool _itemsMustBeExclusive = false;
};

// An ordered collection of content objects, saved as their saved entries
// and remade from their creators (found in the content table) on load.
class Inventory final : public UserComponent<InventoryCreator> {
public:
    struct InventoryState {
        std::vector<Saveable::State> itemStates;
        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("itemStates", self.itemStates);
        }
    };

    Engine::EventView<> Changed() { return _changed; }
    Engine::EventView<IContent*> Added() { return _added; }
    Engine::EventView<IContent*> Removed() { return _removed; }

    // A live reference: adding or removing an item while iterating over it invalidates the
    // iterators.
    const std::vector<std::shared_ptr<IContent>>& Items() const { return _items; }

    // "Item is already in inventory" for this very object.
    void Add(std::shared_ptr<IContent> content);
    // "Item Id is contained in inventory" when items are exclusive.
    std::shared_ptr<IContent> Add(Creator& creator);
    // The typed form of Add from a creator: same check, same events, but the caller gets the
    // concrete type back without a cast.
    template <class TContent>
    std::shared_ptr<TContent> Add(Creator& creator) {
        ThrowIfExclusiveHolds(creator);
        auto item = creator.Create<TContent>();
        Append(item);
        return item;
    }
    // "Item is not in inventory" when absent.
    void Remove(const IContent* item);
    void Remove(const Id& id);

    // Runs the query over the held items that are of type TResultItem, in list order. The query
    // gets borrowed pointers that the inventory still owns, and an empty list when no item fits.
    template <class TResponse, class TResultItem>
    TResponse ProcessQuery(const Query<TResponse, TResultItem>& query) const {
        std::vector<TResultItem*> narrowed;
        for (const auto& item : _items) {
            if (auto* t = dynamic_cast<TResultItem*>(item.get())) {
                narrowed.push_back(t);
            }
        }
        return query.ProcessQuery(narrowed);
    }

    SerializableQueue<std::string> GetPayload() const override;
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;

private:
    // Compares the creator's id with the ids of the held items, so it relies on an item carrying
    // the id of its creator.
    void ThrowIfExclusiveHolds(const Creator& creator) const;
    void Append(std::shared_ptr<IContent> item);
    bool HoldsId(const Id& id) const;

    std::vector<std::shared_ptr<IContent>> _items;
    Engine::Event<> _changed;
    Engine::Event<IContent*> _added;
    Engine::Event<IContent*> _removed;
};

}  // namespace Zembrin::Tessel::Backbone::Users::Components
