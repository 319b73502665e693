#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "framework/backbone/Content.h"

namespace Engine {
class FieldCheck;
}

namespace Zembrin::Tessel::Backbone::Users {

class User;
class UserCreator;

class IReset {
public:
    virtual ~IReset() = default;
    virtual void Reset() = 0;
};

class IUserComponent : public virtual IIdentified {
public:
    // The profile that owns the component; null until assigned.
    virtual std::shared_ptr<User> GetUser() const = 0;
    virtual void AssignUser(const std::shared_ptr<User>& user) = 0;
    virtual bool CanLoad(const std::vector<IUserComponent*>& loadedComponents) const = 0;
    virtual IContent& AsContent() = 0;
};

// The creator of one kind of user component; lists the kinds whose saved
// state must be loaded before this one's.
class UserComponentCreator : public Creator {
public:
    const std::vector<UserComponentCreator*>& RequiredComponents() const {
        return _requiredComponents;
    }
    // True when every required creator is the model of a loaded component.
    bool CanLoad(const std::vector<IUserComponent*>& loadedComponents) const;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_requiredComponents", self._requiredComponents);
    }

protected:
    std::vector<UserComponentCreator*> _requiredComponents;
};

template <class TCreator>
class UserComponent : public Content<TCreator>, public IUserComponent {
public:
    Engine::Event<> UserAssigned;

    const Id& GetId() const override { return Content<TCreator>::GetId(); }
    std::shared_ptr<User> GetUser() const override { return _user.lock(); }

    // "User is already set" (null reference) when it has one.
    void AssignUser(const std::shared_ptr<User>& user) override {
        if (_assigned) {
            throw Engine::NullReference("User is already set");
        }
        _user = user;
        _assigned = true;
        UserAssigned.Raise();
    }

    bool CanLoad(const std::vector<IUserComponent*>& loadedComponents) const override {
        return this->SpecificModel()->CanLoad(loadedComponents);
    }

    IContent& AsContent() override { return *this; }

private:
    std::weak_ptr<User> _user;
    bool _assigned = false;
};

// What became of each component when a saved profile was applied.
struct ComponentLoadOutcome {
    // LoadedInPart: some of its records were left out or set into range.
    enum class Kind { Loaded, KeptFresh, Failed, LoadedInPart };
    IUserComponent* component = nullptr;
    Kind kind = Kind::KeptFresh;
    std::string error;                  // the failure, for Failed
    std::vector<std::string> problems;  // what was left out or changed, with its place
    int order = -1;                     // when its entry was applied, counting from 0
};

// The player profile: no data of its own, an ordered list of components.
class User final : public Content<UserCreator>,
                   public IReset,
                   public std::enable_shared_from_this<User> {
public:
    // The saved record of the whole profile.
    struct UserState final : IState<User, ContentTable> {
        std::vector<Saveable::State> componentStates;

        void Copy(const User& user) override;
        User& Paste(User& user, ContentTable* caretaker) const override;

        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("componentStates", self.componentStates);
        }
    };

    User();

    // The first component that is a T; InvalidOperation when none is.
    // Whoever holds a component holds its profile too (components point
    // back only weakly, so there is no cycle).
    template <class T>
    std::shared_ptr<T> GetComponent() const {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) {
                if (auto self = Self()) {
                    return std::shared_ptr<T>(self, typed);
                }
                return std::shared_ptr<T>(component, typed);
            }
        }
        throw Engine::InvalidOperation("Sequence contains no matching element");
    }

    // The components in order, each holding the profile as GetComponent's do.
    std::vector<std::shared_ptr<IUserComponent>> Components() const;

    void Reset() override;

    SerializableQueue<std::string> GetPayload() const override;
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;

    // One outcome per component of the last saved profile applied to it.
    const std::vector<ComponentLoadOutcome>& LastLoadOutcomes() const { return _lastLoad; }
    // Entries of the profile's record that could not be read at all.
    const std::vector<std::string>& LastLoadProblems() const { return _lastLoadProblems; }
    // Whether the next save would lose something the last load could not apply.
    bool LastLoadLostData() const;

private:
    void BuildComponents();
    std::shared_ptr<const User> Self() const;

    std::vector<std::shared_ptr<IUserComponent>> _components;
    std::vector<ComponentLoadOutcome> _lastLoad;
    std::vector<std::string> _lastLoadProblems;
};

class UserCreator final : public Creator {
public:
    const std::vector<UserComponentCreator*>& ComponentCreators() const {
        return _componentCreators;
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_componentCreators", self._componentCreators);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    std::vector<UserComponentCreator*> _componentCreators;
};

// The one shared holder of the current profile. Resets itself when the
// asset is loaded, so a profile exists as soon as the carrier does.
class UserCarrier final : public Engine::Asset {
public:
    std::shared_ptr<User> Current;
    // Answered by the profile manager: progress that must outlive a crash
    // (a finished tutorial step) is written at once, not at the next pause.
    Engine::Event<> SaveRequested;
    void RequestSave() { SaveRequested.Raise(); }

    UserCreator* DefaultUserCreator() const { return _defaultUser; }
    // A fresh profile from the default creator; nothing happens without one.
    void Reset();
    void OnActivate() override { Reset(); }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_defaultUser", self._defaultUser);
    }

private:
    UserCreator* _defaultUser = nullptr;
};

// The profile manager: resets the profile and loads "main.save" over it when
// created; saves on pause, on quit and when destroyed.
class UserManager final : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_contentTable", self._contentTable);
    }
    // A manager with no carrier, or a carrier that makes no profile, would
    // leave the game with none.
    void CheckFields(Engine::FieldCheck& check) const;

    void Save();

    // Exposed for tools and tests that load as the game does.
    void Load();

protected:
    void OnCreate() override;
    void OnPause(bool paused) override;
    void OnQuit() override { Save(); }
    void OnDestroyed() override { Save(); }

private:
    UserCarrier* _userCarrier = nullptr;
    ContentTable* _contentTable = nullptr;
    // The file on disk could not be applied: keep it aside before it is replaced.
    bool _setAsideBeforeSave = false;
};

}  // namespace Zembrin::Tessel::Backbone::Users
