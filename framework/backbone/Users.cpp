#include "framework/backbone/Users.h"

#include <algorithm>
#include <deque>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace Zembrin::Tessel::Backbone::Users {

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

void User::Reset() {
    for (const auto& component : _components) {
        if (auto* resettable = dynamic_cast<IReset*>(component.get())) {
            resettable->Reset();
        }
    }
}

SerializableQueue<std::string> User::GetPayload() const {
    SerializableQueue<std::string> payload = Saveable::GetPayload();
    UserState state;
    state.Copy(*this);
    payload.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(state));
    return payload;
}

void User::SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) {
    const auto state = ::Tessel::Core::Backbone::Serializer::Deserialize<UserState>(
        payload.Dequeue(), "the profile's record");
    state.Paste(*this, caretaker);
}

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
    };
    std::deque<Pair> queue;
    for (const auto& component : user._components) {
        for (const auto& entry : componentStates) {
            if (component->GetId() == entry.id) {
                queue.push_back({component.get(), &entry});
            }
        }
    }
    user._lastLoad.clear();
    for (const auto& component : user._components) {
        user._lastLoad.push_back({component.get(), ComponentLoadOutcome::Kind::KeptFresh, {}});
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
        try {
            pair.component->AsContent().SetState(*pair.entry, caretaker);
            if (result.kind != ComponentLoadOutcome::Kind::Failed) {
                result.kind = ComponentLoadOutcome::Kind::Loaded;
            }
        } catch (const std::exception& e) {
            Engine::Log::Error(Engine::ExceptionText(e));
            result.kind = ComponentLoadOutcome::Kind::Failed;
            result.error = Engine::ExceptionText(e);
        }
        loaded.push_back(pair.component);
        deferredSinceProgress = 0;
    }
    return user;
}

std::shared_ptr<IContent> UserCreator::CreateConcreteInstance() {
    return std::make_shared<User>();
}

void UserCarrier::Reset() {
    if (_defaultUser) {
        Current = _defaultUser->Create<User>();
    }
}

void UserManager::Load() {
    if (!_userCarrier) {
        Engine::Log::Error("The profile manager has no user carrier", this);
        return;
    }
    _userCarrier->Reset();
    if (!StateSaver::MainLocalStateExists()) {
        return;
    }
    Saveable::State entry;
    std::string error;
    if (!StateSaver::TryLoadLocalState(StateSaver::MainLocalStatePath(), entry, error)) {
        Engine::Log::Error(error, this);
        entry = {};
    }
    try {
        if (!_userCarrier->Current) {
            throw Engine::NullReference("The user carrier has no profile to load into");
        }
        _userCarrier->Current->SetState(entry, _contentTable);
    } catch (const std::exception& e) {
        // The fresh profile stays. The file would be replaced by it at the
        // next save: keep the player's old file aside first.
        _setAsideBeforeSave = true;
        Engine::Log::Exception(e, this);
    }
}

void UserManager::Save() {
    if (!_userCarrier || !_userCarrier->Current) {
        return;
    }
    const std::string path = StateSaver::MainLocalStatePath();
    if (_setAsideBeforeSave) {
        _setAsideBeforeSave = false;
        if (Engine::FileExists(path)) {
            try {
                // A copy: a crash before the new file is written leaves the old one in place.
                const std::string kept = Engine::CopyAside(path, ".unreadable");
                Engine::Log::Warning("The save file that could not be loaded was kept as " + kept,
                                     this);
            } catch (const std::exception& e) {
                // Writing now would destroy the old file: try again next time.
                _setAsideBeforeSave = true;
                Engine::Log::Error(std::string(e.what()) + "; the profile is not saved", this);
                return;
            }
        }
    }
    StateSaver::SaveMainLocalState(_userCarrier->Current->GetState());
}

void UserManager::OnPause(bool paused) {
    if (paused) {
        Save();
    }
}

}  // namespace Zembrin::Tessel::Backbone::Users
