#include "framework/backbone/Users.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include <fmt/format.h>

#include "engine/assets/FieldLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/FileWriter.h"
#include "engine/serialization/Json.h"

namespace Zembrin::Tessel::Backbone::Users {

// Each required creator must be the model of some component already in the list; with nothing
// required the answer is true. The cast brings the pointer to the ICreator base, so that both
// sides compare as the same type.
bool UserComponentCreator::CanLoad(const std::vector<IUserComponent*>& loadedComponents) const {
    for (const UserComponentCreator* required : _requiredComponents) {
        const bool loaded =
            std::any_of(loadedComponents.begin(), loadedComponents.end(), [&](IUserComponent* c) {
                return c->AsContent().Model() == static_cast<const ICreator*>(required);
            });
        if (!loaded) {
            return false;
        }
    }
    return true;
}

User::User() {
    // Components can't be built in the constructor: the model is not set yet, and shared_from_this
    // needs a shared owner that exists only after construction.
    ModelSet() += Engine::Delegate<>(this, &User::BuildComponents);
}

void User::BuildComponents() {
    // Each component is made, handed the user, then listed: so one being
    // assigned finds only the components made before it.
    auto self = shared_from_this();
    for (UserComponentCreator* creator : SpecificModel()->ComponentCreators()) {
        auto component = creator->Create<IUserComponent>();
        component->AssignUser(self);
        _components.push_back(std::move(component));
    }
}

std::shared_ptr<const User> User::Self() const {
    // A profile made outside a shared owner (never by its creator) hands
    // out plain handles.
    return weak_from_this().lock();
}

std::vector<std::shared_ptr<IUserComponent>> User::Components() const {
    std::vector<std::shared_ptr<IUserComponent>> handles;
    const auto self = Self();
    for (const auto& component : _components) {
        // The handle points at the component but shares ownership of the user, so holding one
        // component keeps the whole profile alive.
        handles.push_back(self ? std::shared_ptr<IUserComponent>(self, component.get())
                               : component);
    }
    return handles;
}

// Components that don't implement IReset are passed over and keep their state.
void User::Reset() {
    for (const auto& component : _components) {
        if (auto* resettable = dynamic_cast<IReset*>(component.get())) {
            resettable->Reset();
        }
    }
}

// The user's record goes in behind whatever the base class has already queued.
SerializableQueue<std::string> User::GetPayload() const {
    SerializableQueue<std::string> payload = Saveable::GetPayload();
    UserState state;
    state.Copy(*this);
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
    return payload;
}

void User::SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) {
    _lastLoadProblems.clear();
    _lastLoadNotes.clear();
    LoadReport report;
    const auto state = TakeRecord<UserState>(payload, "the profile's record");
    // An entry that names no component of the profile is one it no longer
    // has: it is meant to go at the next save, so nothing is kept aside.
    for (size_t i = 0; i < state.componentStates.size(); ++i) {
        const Id& id = state.componentStates[i].id;
        const bool matched =
            std::any_of(_components.begin(), _components.end(),
                        [&](const auto& component) { return component->GetId() == id; });
        if (!matched) {
            LoadReport::Note(
                fmt::format("the profile's record: at $.componentStates[{}]: {} names "
                            "no component of the profile; it is ignored",
                            i, id.Guid().value_or("(no id)")));
        }
    }
    for (const auto& problem : report.Problems()) {
        auto& list = problem.lost ? _lastLoadProblems : _lastLoadNotes;
        list.push_back("payload._items[0]: " + problem.text);
        Engine::Log::Write(problem.level, "The save, at " + list.back(), nullptr);
    }
    state.Paste(*this, caretaker);
}

// Problems in the profile's own record count as loss, and so does a component that failed or
// loaded in part. One left fresh for want of an entry does not.
bool User::LastLoadLostData() const {
    if (!_lastLoadProblems.empty()) {
        return true;
    }
    return std::any_of(_lastLoad.begin(), _lastLoad.end(), [](const ComponentLoadOutcome& o) {
        return o.kind == ComponentLoadOutcome::Kind::Failed ||
               o.kind == ComponentLoadOutcome::Kind::LoadedInPart;
    });
}

namespace {
// How the log names a component: its creator's file.
std::string NameOf(IUserComponent& component) {
    // The cast gives null both for a missing model and for a creator that is not an asset; the
    // component's id then stands in.
    const auto* creator = dynamic_cast<const Engine::Asset*>(component.AsContent().Model());
    return creator ? creator->AssetPath() : component.GetId().Guid().value_or("(no id)");
}
}  // namespace

void User::UserState::Copy(const User& user) {
    componentStates.clear();
    for (const auto& component : user._components) {
        componentStates.push_back(component->AsContent().GetState());
    }
}

User& User::UserState::Paste(User& user, ContentTable* caretaker) const {
    struct Pair {
        IUserComponent* component;
        const Saveable::State* entry;
        size_t index;  // of the entry in the file
    };
    std::deque<Pair> queue;
    for (const auto& component : user._components) {
        for (size_t i = 0; i < componentStates.size(); ++i) {
            if (component->GetId() == componentStates[i].id) {
                queue.push_back({component.get(), &componentStates[i], i});
            }
        }
    }
    user._lastLoad.clear();
    for (const auto& component : user._components) {
        ComponentLoadOutcome fresh;
        fresh.component = component.get();
        user._lastLoad.push_back(std::move(fresh));
    }
    auto outcome = [&](IUserComponent* c) -> ComponentLoadOutcome& {
        for (auto& o : user._lastLoad) {
            if (o.component == c) {
                return o;
            }
        }
        return user._lastLoad.front();  // unreachable: every component has one
    };

    std::vector<IUserComponent*> loaded;
    size_t deferredSinceProgress = 0;
    while (!queue.empty()) {
        Pair pair = queue.front();
        queue.pop_front();
        // A whole pass with nothing loadable: what is left waits for
        // components that will never load. Apply it anyway, in queue order,
        // rather than lose it or loop for ever.
        const bool stuck = deferredSinceProgress > queue.size();
        if (!stuck && !pair.component->CanLoad(loaded)) {
            queue.push_back(pair);
            ++deferredSinceProgress;
            continue;
        }
        if (stuck) {
            Engine::Log::Warning("Loading a component whose required components never loaded: " +
                                 pair.entry->id.Guid().value_or("(no id)"));
        }
        auto& result = outcome(pair.component);
        result.order = static_cast<int>(loaded.size());
        // The place in the file, for the log: the component's record is the
        // front text of its entry's payload.
        const std::string place = fmt::format("{}, at componentStates[{}].payload._items",
                                              NameOf(*pair.component), pair.index);
        LoadReport report;
        try {
            pair.component->AsContent().SetState(*pair.entry, caretaker);
            if (result.kind == ComponentLoadOutcome::Kind::KeptFresh) {
                result.kind = ComponentLoadOutcome::Kind::Loaded;
            }
        } catch (const std::exception& e) {
            const bool empty = pair.entry->payload.Count() == 0;
            Engine::Log::Error(fmt::format("{}{}: {}", place, empty ? " (empty or missing)" : "[0]",
                                           Engine::ExceptionText(e)));
            result.kind = ComponentLoadOutcome::Kind::Failed;
            result.error = Engine::ExceptionText(e);
        }
        for (const auto& problem : report.Problems()) {
            Engine::Log::Write(problem.level, fmt::format("{}[0]: {}", place, problem.text),
                               nullptr);
            if (!problem.lost) {
                result.notes.push_back(problem.text);
                continue;
            }
            result.problems.push_back(problem.text);
            if (result.kind == ComponentLoadOutcome::Kind::Loaded) {
                result.kind = ComponentLoadOutcome::Kind::LoadedInPart;
            }
        }
        loaded.push_back(pair.component);
        deferredSinceProgress = 0;
    }
    return user;
}

std::shared_ptr<IContent> UserCreator::CreateConcreteInstance() {
    // The shared owner made here is what lets BuildComponents call shared_from_this.
    return std::make_shared<User>();
}

// Replaces the current profile with a new one; without a default user, Current stays as it was.
void UserCarrier::Reset() {
    if (_defaultUser) {
        Current = _defaultUser->Create<User>();
    }
}

void UserManager::CheckFields(Engine::FieldCheck& check) const {
    if (!_userCarrier) {
        check.Problem("_userCarrier", "names no user carrier: there would be no profile");
    } else if (!_userCarrier->DefaultUserCreator()) {
        check.Problem("_userCarrier", "\"" + _userCarrier->AssetPath() +
                                          "\" has no default user: there would be no profile");
    }
}

UserManager::UserManager() = default;

// The writer finishes what waits before it goes.
UserManager::~UserManager() = default;

void UserManager::OnCreate() {
    if (_userCarrier) {
        _userCarrier->Writes = {};
    }
    RemoveUnfinishedWrite();
    Load();
    if (_userCarrier) {
        _userCarrier->ProfileRead = true;
        Keep(_userCarrier->SaveRequested().Add({this, &UserManager::Save}));
        Keep(_userCarrier->LoadProblemFound().Add({this, &UserManager::OnLoadProblemFound}));
    }
}

void UserManager::OnLoadProblemFound() {
    if (!_userCarrier || !_userCarrier->Current ||
        _userCarrier->LastSaveDamage.kind != SaveDamage::Kind::None) {
        return;  // already kept aside, or to be
    }
    _userCarrier->LastSaveDamage.kind = SaveDamage::Kind::ReadInPart;
    _setAsideBeforeSave = true;
    if (KeepDamagedFileAside()) {
        _userCarrier->Current->NoteProgress();
    }
}

void UserManager::Load() {
    if (!_userCarrier) {
        Engine::Log::Error("The profile manager has no user carrier", this);
        return;
    }
    _userCarrier->Reset();
    _userCarrier->LastSaveDamage = {};
    _lastWritten.clear();
    _lastWriteAt = Engine::Time::RealSinceStart();
    if (!StateSaver::MainLocalStateExists()) {
        return;
    }
    Saveable::State entry;
    std::string error;
    if (!StateSaver::TryLoadLocalState(StateSaver::MainLocalStatePath(), entry, error)) {
        Engine::Log::Error(error, this);
        entry = {};
    }
    SaveDamage::Kind damage = SaveDamage::Kind::None;
    try {
        if (!_userCarrier->Current) {
            throw Engine::NullReference("The user carrier has no profile to load into");
        }
        _userCarrier->Current->SetState(entry, _contentTable);
        if (_userCarrier->Current->LastLoadLostData()) {
            damage = SaveDamage::Kind::ReadInPart;
            Engine::Log::Warning(
                "Some of the saved progress could not be loaded: the save file is kept aside",
                this);
        }
    } catch (const std::exception& e) {
        // The fresh profile stays.
        damage = SaveDamage::Kind::Unreadable;
        std::string where = StateSaver::MainLocalStatePath();
        if (_userCarrier->Current && entry.id == _userCarrier->Current->GetId() &&
            entry.payload.Count() == 0) {
            where += ", at payload._items (empty or missing)";
        }
        Engine::Log::Error(where + ": " + Engine::ExceptionText(e), this);
    }
    if (!_userCarrier->Current) {
        return;
    }
    // What the load itself changed is what the file already holds.
    _userCarrier->Current->TakeProgressNote();
    if (damage == SaveDamage::Kind::None) {
        _lastWritten = ProfileText();
        return;
    }
    _userCarrier->LastSaveDamage.kind = damage;
    // The player's file is copied aside at once, before anything replaces
    // it, so that they can be told where it is; then what could be read
    // replaces it at the end of the first frame, and a restart is not told
    // again.
    _setAsideBeforeSave = true;
    if (KeepDamagedFileAside()) {
        _userCarrier->Current->NoteProgress();
    }
}

bool UserManager::KeepDamagedFileAside() {
    if (!_setAsideBeforeSave) {
        return true;
    }
    const std::string path = StateSaver::MainLocalStatePath();
    if (!Engine::FileExists(path)) {
        _setAsideBeforeSave = false;
        return true;
    }
    try {
        // A copy: a crash before the new file is written leaves the old one in place.
        const std::string kept = Engine::CopyAside(path, ".unreadable");
        _setAsideBeforeSave = false;
        _userCarrier->LastSaveDamage.keptAs = kept;
        Engine::Log::Warning("The save file that could not be loaded whole was kept as " + kept,
                             this);
        return true;
    } catch (const std::exception& e) {
        // Writing now would destroy the old file: it is tried again at the next write.
        Engine::Log::Error(std::string(e.what()) + "; the profile is not saved", this);
        return false;
    }
}

std::string UserManager::ProfileText() const {
    return ::Tessel::Core::Backbone::Serializer::Serialize(_userCarrier->Current->GetState());
}

void UserManager::Write(std::string text) {
    if (!KeepDamagedFileAside()) {
        return;
    }
    if (!_writer) {
        _writer = std::make_unique<Engine::FileWriter>();
    }
    _lastWritten = text;
    _lastWriteAt = Engine::Time::RealSinceStart();
    _writer->Write(StateSaver::MainLocalStatePath(), std::move(text));
}

void UserManager::Save() {
    if (!_userCarrier || !_userCarrier->Current) {
        return;
    }
    _userCarrier->Current->TakeProgressNote();  // this write holds it
    Write(ProfileText());
    FinishWriting();
}

void UserManager::FinishWriting() {
    if (_writer) {
        _writer->Finish();
        TakeWriteOutcomes();
    }
}

void UserManager::RemoveUnfinishedWrite() {
    const std::string path = StateSaver::MainLocalStatePath();
    try {
        // A kill between a write's end and its rename leaves the newer save
        // whole beside the old one: it takes the old one's place, so the
        // purchase it holds is not lost. One cut short is no whole JSON.
        const std::string temporary = Engine::TemporaryFor(path);
        std::error_code kind;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(temporary, kind))) {
            bool whole = false;
            try {
                whole = Engine::ParseJson(Engine::ReadAllText(temporary), temporary).IsObject();
            } catch (const std::exception&) {
            }
            std::error_code ec;
            if (whole) {
                std::filesystem::rename(temporary, path, ec);
                if (!ec) {
                    Engine::Log::Message(
                        "A save written whole as the game last stopped took its place: " + path,
                        this);
                    return;
                }
            }
        }
        if (Engine::RemoveUnfinishedWrite(path)) {
            Engine::Log::Message(
                "A save cut short when the game last stopped was removed from beside " + path,
                this);
        }
    } catch (const std::exception& e) {
        Engine::Log::Error(
            std::string(e.what()) + "; the progress cannot be saved while it is there", this);
    }
}

void UserManager::TakeWriteOutcomes() {
    for (const Engine::WriteOutcome& outcome : _writer->TakeOutcomes()) {
        const SaveWrites& writes = _userCarrier->Writes;
        if (outcome.Written()) {
            if (writes.failedInARow == 0) {
                continue;
            }
            Engine::Log::Message("The progress is saved again in " + outcome.path, this);
            Engine::Application::SetSaveFailure(std::nullopt);
            _userCarrier->ReportWrites({});
        } else {
            Engine::Log::Error(fmt::format("The progress could not be saved: {}; it is tried "
                                           "again at the next save",
                                           outcome.failure),
                               this);
            // What failed is not on disk: the next save writes, changed or not.
            _lastWritten.clear();
            Engine::Application::SetSaveFailure(outcome.failure);
            _userCarrier->ReportWrites(
                {writes.failedInARow + 1, outcome.failedFile, outcome.reason});
        }
    }
}

void UserManager::OnLateFrame() {
    if (_writer) {
        TakeWriteOutcomes();
    }
    if (!_userCarrier || !_userCarrier->Current) {
        return;
    }
    // After the frame's taps, frame hooks, flows and tweens, which are what
    // changes the profile: one write holds everything the frame did.
    if (_userCarrier->Current->TakeProgressNote()) {
        Write(ProfileText());
        return;
    }
    const double now = Engine::Time::RealSinceStart();
    if (now - _lastWriteAt < kPeriodicSaveSeconds) {
        return;
    }
    _lastWriteAt = now;
    std::string text = ProfileText();
    if (text != _lastWritten) {
        Write(std::move(text));
    }
}

void UserManager::OnPause(bool paused) {
    if (_userCarrier) {
        _userCarrier->ReportAway(paused);
    }
    if (paused) {
        Save();
    }
}

void UserManager::OnQuit() {
    if (_userCarrier) {
        _userCarrier->ReportAway(true);
    }
    Save();
}

}  // namespace Zembrin::Tessel::Backbone::Users
