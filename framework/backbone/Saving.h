#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

namespace Zembrin::Tessel::Backbone {

// What could not be applied, record by record, while saved state went onto
// an object: the loader logs each with the component and the place in the
// file, and keeps the player's file aside before a save replaces it. A note
// loses nothing (a record kept as it is for later, one meant to go): it is
// logged, and the file is not kept aside for it.
struct LoadProblem {
    Engine::LogLevel level = Engine::LogLevel::Error;
    std::string text;
    bool lost = true;  // false for a note
};

// Current while it lives (reports nest); with none, problems go to the log.
class LoadReport {
public:
    LoadReport();
    ~LoadReport();
    LoadReport(const LoadReport&) = delete;
    LoadReport& operator=(const LoadReport&) = delete;

    static void Add(Engine::LogLevel level, std::string text);
    // A warning of something that is not lost.
    static void Note(std::string text);
    static void Add(LoadProblem problem);
    const std::vector<LoadProblem>& Problems() const { return _problems; }

private:
    std::vector<LoadProblem> _problems;
    LoadReport* _previous = nullptr;
};

}  // namespace Zembrin::Tessel::Backbone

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
    // The same, over `base`, record by record: a bad record of a list is
    // left out, a field elsewhere that cannot be read or is missing keeps
    // the base's value; each goes to the current load report.
    template <class T>
    static T DeserializeRecordByRecord(std::string_view json, T base,
                                       std::string_view source = {}) {
        std::vector<Engine::RecordFault> faults;
        T record = Engine::FromJsonRecordByRecord<T>(json, std::move(base), faults, source);
        for (auto& fault : faults) {
            ::Zembrin::Tessel::Backbone::LoadReport::Add(
                Engine::LogLevel::Error,
                fault.message + (fault.kind == Engine::RecordFault::Kind::LeftOut
                                     ? "; that record is left out"
                                     : "; left as it was before the load"));
        }
        return record;
    }
};

}  // namespace Tessel::Core::Backbone

namespace Zembrin::Tessel::Backbone {

// A component's saved record: the front text of its payload, read record by
// record over `base` (what the component holds now, so that what the text
// lacks stays as it is). An empty payload fails as the queue does.
template <class TRecord>
TRecord TakeRecord(SerializableQueue<std::string>& payload, std::string_view what,
                   TRecord base = {}) {
    return ::Tessel::Core::Backbone::Serializer::DeserializeRecordByRecord<TRecord>(
        payload.Dequeue(), std::move(base), what);
}

// Applies the saved entry of an object kept inside another's record (a
// building, an outfit). What the object's own record could not take goes to
// the current report after `place` (the component and where in its record,
// "the buildings: at $.HomeState"); a failure is reported there too, ending
// with `onFailure` (what became of the object).
void ApplyNestedEntry(BackBone::ContentBase::Saveable& object,
                      const BackBone::ContentBase::SaveableState& entry, ContentTable* caretaker,
                      const std::string& place, std::string_view onFailure);

// The object of `objects` (shared handles) that a saved record names by its
// Id. None is a record left out, reported at `place`: it would not be saved
// again, so what it held would be gone after the next save.
template <class List>
typename List::value_type FindSavedObject(const List& objects, const Id& id,
                                          const std::string& place, std::string_view what) {
    for (const auto& object : objects) {
        if (object->GetId() == id) {
            return object;
        }
    }
    LoadReport::Add(Engine::LogLevel::Error, place + ": " + id.Guid().value_or("(no id)") +
                                                 " names no " + std::string(what) +
                                                 " of the game; that record is left out");
    return nullptr;
}

// The same for a record with Copy(item): the base is the item's own state.
template <class TRecord, class TItem>
TRecord TakeRecordOver(SerializableQueue<std::string>& payload, const TItem& item,
                       std::string_view what) {
    TRecord base;
    base.Copy(item);
    return TakeRecord<TRecord>(payload, what, std::move(base));
}

}  // namespace Zembrin::Tessel::Backbone

namespace Zembrin::Tessel {

// Reads and writes saved records as files in the data folder.
class StateSaver {
public:
    static std::string MainLocalStatePath();
    static bool MainLocalStateExists();
    static bool LocalStateExists(const std::string& path);

    // Far beyond any real profile: a bigger file is refused before it is
    // read, so that a damaged or planted file cannot take the memory.
    static constexpr std::uintmax_t MaxStateBytes = 8u * 1024 * 1024;
    // Throws naming the file and its size when it is bigger than that.
    static void RequireSaneSize(const std::string& path);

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
                RequireSaneSize(path);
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
    // a rename); a failure is logged as an error and gives false.
    template <class T>
    static bool SaveLocalState(const T& data, const std::string& path) {
        try {
            Engine::WriteAllTextAtomic(path, ::Tessel::Core::Backbone::Serializer::Serialize(data));
            return true;
        } catch (const std::exception& e) {
            Engine::Log::Error(e.what());
            return false;
        }
    }
    template <class T>
    static bool SaveMainLocalState(const T& data) {
        return SaveLocalState(data, MainLocalStatePath());
    }
};

}  // namespace Zembrin::Tessel
