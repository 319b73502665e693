/*
 * Keeps the player's items in one ordered list and turns that list into a saved record and back.
 * Every addition ends in Append and every removal of a single item in Remove by pointer, and both
 * raise their events once the list has changed. A load rebuilds the list from the creator's
 * default items and lays the saved entries over it, making absent items through the content table,
 * so the creator must be set before it.
 */
#include "framework/backbone/components/Inventory.h"

#include <algorithm>

namespace Zembrin::Tessel::Backbone::Users::Components {

std::shared_ptr<IContent> InventoryCreator::CreateConcreteInstance() {
    return std::make_shared<Inventory>();
}

bool Inventory::HoldsId(const Id& id) const {
    return std::any_of(_items.begin(), _items.end(),
                       [&](const auto& item) { return item->GetId() == id; });
}

void Inventory::Append(std::shared_ptr<IContent> item) {
    // Taken before the move below, which leaves item empty.
    IContent* raw = item.get();
    _items.push_back(std::move(item));
    _changed.Raise();
    _added.Raise(raw);
}

void Inventory::Add(std::shared_ptr<IContent> content) {
    if (std::find(_items.begin(), _items.end(), content) != _items.end()) {
        throw Engine::OperationCancelled("Item is already in inventory");
    }
    Append(std::move(content));
}

void Inventory::ThrowIfExclusiveHolds(const Creator& creator) const {
    if (SpecificModel()->ItemsMustBeExclusive() && HoldsId(creator.GetId())) {
        throw Engine::OperationCancelled("Item Id is contained in inventory");
    }
}

std::shared_ptr<IContent> Inventory::Add(Creator& creator) {
    // Checked before Create, so a refused item is never made.
    ThrowIfExclusiveHolds(creator);
    auto item = creator.Create();
    Append(item);
    return item;
}

void Inventory::Remove(const IContent* item) {
    auto it = std::find_if(_items.begin(), _items.end(),
                           [&](const auto& held) { return held.get() == item; });
    if (it == _items.end()) {
        throw Engine::OperationCancelled("Item is not in inventory");
    }
    // Keeps the item alive past the erase, so Removed listeners get a valid pointer even when the
    // list was its last owner.
    std::shared_ptr<IContent> removed = *it;
    _items.erase(it);
    _changed.Raise();
    _removed.Raise(removed.get());
}

void Inventory::Remove(const Id& id) {
    auto it = std::find_if(_items.begin(), _items.end(),
                           [&](const auto& held) { return held->GetId() == id; });
    if (it == _items.end()) {
        throw Engine::OperationCancelled("Item is not in inventory");
    }
    // Handing over the pointer of the first match keeps the events and the lifetime handling in
    // one place.
    Remove(it->get());
}

SerializableQueue<std::string> Inventory::GetPayload() const {
    SerializableQueue<std::string> payload = Saveable::GetPayload();
    InventoryState state;
    for (const auto& item : _items) {
        state.itemStates.push_back(item->GetState());
    }
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
    return payload;
}

void Inventory::SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) {
    const auto state = TakeRecord<InventoryState>(payload, "the inventory");
    _items.clear();
    for (Creator* creator : SpecificModel()->DefaultItems()) {
        // Also drops a default listed twice. With defaults A and B and saved entries B and C, this
        // loop makes A and B; the next one gives B its saved state and makes C.
        if (creator && !HoldsId(creator->GetId())) {
            Add(*creator);
        }
    }
    // Item by item: one that fails keeps what it had, the others load.
    for (size_t i = 0; i < state.itemStates.size(); ++i) {
        const auto& entry = state.itemStates[i];
        try {
            // An entry whose id is neither held nor in the content table matches no branch and is
            // passed over.
            if (caretaker && caretaker->Contains(entry.id) && !HoldsId(entry.id)) {
                auto response =
                    caretaker->ProcessQuery(IdQuery<ItemResponse<Creator>, Creator>(entry.id));
                auto item = Add(*response.Result);
                // The item is already in the list here, so if its state fails to load it stays as
                // its creator made it.
                item->SetState(entry, caretaker);
            } else if (HoldsId(entry.id)) {
                for (const auto& item : _items) {
                    if (item->GetId() == entry.id) {
                        item->SetState(entry, caretaker);
                        break;
                    }
                }
            }
        } catch (const std::exception& e) {
            LoadReport::Add(Engine::LogLevel::Error, "the inventory: at $.itemStates[" +
                                                         std::to_string(i) +
                                                         "]: " + Engine::ExceptionText(e));
        }
    }
}

}  // namespace Zembrin::Tessel::Backbone::Users::Components
