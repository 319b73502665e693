#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/RecordSerializer.h"
#include "framework/backbone/Identifiers.h"
#include "framework/backbone/SerializableCollections.h"

namespace Zembrin::Tessel::Backbone {

class ContentTable;

// The memento contracts: an object hands out a state record and takes one back.
template <class TElement, class TState, class TDependencyProvider>
class IMemento {
public:
    virtual ~IMemento() = default;
    virtual TState GetState() const = 0;
    virtual void SetState(const TState& state, TDependencyProvider* dependencyProvider) = 0;
};

template <class TItem, class TCaretaker>
class IState {
public:
    virtual ~IState() = default;
    virtual void Copy(const TItem& item) = 0;
    virtual TItem& Paste(TItem& item, TCaretaker* caretaker) const = 0;
};

// The base of plain objects with a memento: GetState makes a new record and
// copies into it; SetState pastes the record.
template <class TElement, class TState, class TCaretaker>
class SaveableObject : public IMemento<TElement, TState, TCaretaker> {
public:
    TState GetState() const override {
        TState state;
        state.Copy(static_cast<const TElement&>(*this));
        return state;
    }
    void SetState(const TState& state, TCaretaker* caretaker) override {
        state.Paste(static_cast<TElement&>(*this), caretaker);
    }
};

}  // namespace Zembrin::Tessel::Backbone

namespace Zembrin::Tessel::BackBone::ContentBase {

using Backbone::ContentTable;
using Backbone::Id;
using Backbone::SerializableQueue;

class Saveable;

// The saved entry of one profile object: its identifier and its payload of texts.
struct SaveableState final : Backbone::IState<Saveable, ContentTable> {
    Id id;
    SerializableQueue<std::string> payload;

    void Copy(const Saveable& saveable) override;
    // "Ids mismatch" (operation cancelled) when the object's Id differs.
    Saveable& Paste(Saveable& saveable, ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("id", self.id);
        v.Field("payload", self.payload);
    }
};

class ISaveable : public virtual Backbone::IIdentified {
public:
    virtual void SetPayload(SerializableQueue<std::string>& payload, ContentTable* provider) = 0;
    virtual SerializableQueue<std::string> GetPayload() const = 0;
};

// Every object of the profile. Its saved form is its Id and a queue of
// texts; kinds that save data append their texts and take them back from
// the front.
class Saveable : public Backbone::SaveableObject<Saveable, SaveableState, ContentTable>,
                 public ISaveable {
public:
    using State = SaveableState;

    SerializableQueue<std::string> GetPayload() const override { return {}; }
    void SetPayload(SerializableQueue<std::string>& /*payload*/,
                    ContentTable* /*caretaker*/) override {}
};

}  // namespace Zembrin::Tessel::BackBone::ContentBase

namespace Tessel::Core::Backbone {

// The engine's record serializer: compact JSON, keys in declaration order.
class Serializer {
public:
    template <class T>
    static std::string Serialize(const T& data) {
        return Engine::ToJson(data);
    }
    template <class T>
    static T Deserialize(std::string_view json, std::string_view source = {}) {
        return Engine::FromJson<T>(json, source);
    }
};

}  // namespace Tessel::Core::Backbone

namespace Zembrin::Tessel {

// Reads and writes saved records as files in the data folder.
class StateSaver {
public:
    static std::string MainLocalStatePath();
    static bool MainLocalStateExists();
    static bool LocalStateExists(const std::string& path);

    // The record in the file, or a new one when there is no file. A file that
    // cannot be read or parsed is logged as an error and gives a new record.
    template <class T>
    static T LoadLocalState(const std::string& path) {
        T state{};
        std::string error;
        if (!TryLoadLocalState(path, state, error)) {
            Engine::Log::Error(error);
            return T{};
        }
        return state;
    }
    template <class T>
    static T LoadMainLocalState() {
        return LoadLocalState<T>(MainLocalStatePath());
    }

    // The same, telling the caller instead of logging. True with no file.
    template <class T>
    static bool TryLoadLocalState(const std::string& path, T& state, std::string& error) {
        try {
            if (LocalStateExists(path)) {
                state = ::Tessel::Core::Backbone::Serializer::Deserialize<T>(
                    Engine::ReadAllText(path), path);
            }
            return true;
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }

    // Writes the record whole or not at all (a temporary file beside it, then
    // a rename); a failure is logged as a message and gives false.
    template <class T>
    static bool SaveLocalState(const T& data, const std::string& path) {
        try {
            Engine::WriteAllTextAtomic(path, ::Tessel::Core::Backbone::Serializer::Serialize(data));
            return true;
        } catch (const std::exception& e) {
            Engine::Log::Message(e.what());
            return false;
        }
    }
    template <class T>
    static bool SaveMainLocalState(const T& data) {
        return SaveLocalState(data, MainLocalStatePath());
    }
};

}  // namespace Zembrin::Tessel
