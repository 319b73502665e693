#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "framework/backbone/Content.h"

namespace Engine {
class FieldCheck;
class FileWriter;
}  // namespace Engine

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
    Engine::EventView<> UserAssigned() { return _userAssigned; }

    const Id& GetId() const override { return Content<TCreator>::GetId(); }
    std::shared_ptr<User> GetUser() const override { return _user.lock(); }

    // "User is already set" (null reference) when it has one.
    void AssignUser(const std::shared_ptr<User>& user) override {
        if (_assigned) {
            throw Engine::NullReference("User is already set");
        }
        _user = user;
        _assigned = true;
        _userAssigned.Raise();
    }

    bool CanLoad(const std::vector<IUserComponent*>& loadedComponents) const override {
        return this->SpecificModel()->CanLoad(loadedComponents);
    }

    IContent& AsContent() override { return *this; }

protected:
    // Progress of this component that a player would miss after a crash:
    // see User::NoteProgress.
    void NoteProgress() const;

private:
    std::weak_ptr<User> _user;
    bool _assigned = false;
    Engine::Event<> _userAssigned;
};

// What became of each component when a saved profile was applied.
struct ComponentLoadOutcome {
    // LoadedInPart: some of its records were left out or set into range.
    enum class Kind { Loaded, KeptFresh, Failed, LoadedInPart };
    IUserComponent* component = nullptr;
    Kind kind = Kind::KeptFresh;
    std::string error;                  // the failure, for Failed
    std::vector<std::string> problems;  // what was left out or changed, with its place
    std::vector<std::string> notes;     // warnings of what was not lost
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
    // Warnings of the profile's record that lose nothing (an entry of a
    // component the profile no longer has).
    const std::vector<std::string>& LastLoadNotes() const { return _lastLoadNotes; }
    // Whether the next save would lose something the last load could not apply.
    bool LastLoadLostData() const;

    // Progress a player would miss after a crash (a purchase, an exchange, a
    // gift, an outfit worn): the profile manager writes the profile at the
    // end of the frame, once however many notes the frame made. Everything
    // else (juice by the berry) waits for its periodic save.
    void NoteProgress() { _progressNoted = true; }
    // Whether progress was noted since the last call.
    bool TakeProgressNote() { return std::exchange(_progressNoted, false); }

private:
    void BuildComponents();
    std::shared_ptr<const User> Self() const;

    std::vector<std::shared_ptr<IUserComponent>> _components;
    std::vector<ComponentLoadOutcome> _lastLoad;
    std::vector<std::string> _lastLoadProblems;
    std::vector<std::string> _lastLoadNotes;
    bool _progressNoted = false;
};

template <class TCreator>
void UserComponent<TCreator>::NoteProgress() const {
    if (auto user = _user.lock()) {
        user->NoteProgress();
    }
}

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

// What the last start found wrong with the save file, for the player to be
// told: nothing, a file that could not be read at all (the profile started
// fresh), or one that was read only in part (some of its records left out).
struct SaveDamage {
    enum class Kind { None, Unreadable, ReadInPart };
    Kind kind = Kind::None;
    // Where the damaged file was copied before anything replaced it; empty
    // when no copy could be made (the file is then not written over).
    std::string keptAs;
};

// How the profile's writes to the disk go, for the player to be told: the
// writes that failed in a row since the last one that went through, and
// what stopped the last of them.
struct SaveWrites {
    int failedInARow = 0;
    std::string failedFile;  // the file that could not be written
    std::string reason;      // why, in the system's words
};

// The one shared holder of the current profile. Resets itself when the
// asset is loaded, so a profile exists as soon as the carrier does.
class UserCarrier final : public Engine::Asset {
public:
    std::shared_ptr<User> Current;
    // False until the profile manager has read the save (or found none): the
    // fresh profile before then is a stand-in nobody should show.
    bool ProfileRead = false;
    // Set by the profile manager as it loads.
    SaveDamage LastSaveDamage;
    // Answered by the profile manager: progress that must be on disk before
    // the caller goes on (a finished tutorial step, reported right after)
    // is written at once, and waited for.
    Engine::EventView<> SaveRequested() { return _saveRequested; }
    void RequestSave() { _saveRequested.Raise(); }
    // Kept by the profile manager; Writes changed is raised as a write
    // fails, and as one goes through after failures.
    SaveWrites Writes;
    Engine::EventView<> WritesChanged() { return _writesChanged; }
    void ReportWrites(SaveWrites writes) {
        Writes = std::move(writes);
        _writesChanged.Raise();
    }
    // A saved value found wrong after the load by what alone can tell (the
    // tutorial knows its steps), refused and logged there: the profile
    // manager answers as for a load in part, keeping the player's file aside
    // before the next save.
    Engine::EventView<> LoadProblemFound() { return _loadProblemFound; }
    void ReportLoadProblem() { _loadProblemFound.Raise(); }
    // Raised by the profile manager with true as the game is paused or
    // quits, before it writes the profile, and with false as it resumes:
    // what a component keeps of when the player left goes into that write.
    Engine::EventView<bool> AwayChanged() { return _awayChanged; }
    void ReportAway(bool away) { _awayChanged.Raise(away); }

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
    Engine::Event<> _saveRequested;
    Engine::Event<> _writesChanged;
    Engine::Event<> _loadProblemFound;
    Engine::Event<bool> _awayChanged;
};

// The profile manager: resets the profile and loads "main.save" over it when
// created. It writes the profile at the end of every frame in which
// progress was noted (User::NoteProgress), every 30 s of play when the
// profile differs from what was last written, and on pause, on quit and
// when destroyed. The file work is done off the frame (Engine::FileWriter);
// a pause, a quit and Save() wait for it.
class UserManager final : public Engine::Component {
public:
    static constexpr double kPeriodicSaveSeconds = 30.0;

    UserManager();
    ~UserManager() override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_contentTable", self._contentTable);
    }
    // A manager with no carrier, or a carrier that makes no profile, would
    // leave the game with none.
    void CheckFields(Engine::FieldCheck& check) const;

    // Writes the profile and returns once it is on disk.
    void Save();
    // Returns once every write handed to the disk so far is done.
    void FinishWriting();

    // Exposed for tools and tests that load as the game does.
    void Load();

protected:
    void OnCreate() override;
    void OnLateFrame() override;
    void OnPause(bool paused) override;
    void OnQuit() override;
    void OnDestroyed() override { Save(); }

private:
    // Hands the profile's text to the writer, unless a damaged file that
    // it would replace cannot be kept aside first.
    void Write(std::string text);
    std::string ProfileText() const;
    // Copies the damaged file aside; false when that failed (it is tried
    // again before the next write).
    bool KeepDamagedFileAside();
    // A temporary file that a killed write left is removed; one that
    // cannot be is told, as every write will fail on it.
    void RemoveUnfinishedWrite();
    // How the writes handed over ended: a failure is logged and the next
    // save writes whatever it holds.
    void TakeWriteOutcomes();
    void OnLoadProblemFound();

    UserCarrier* _userCarrier = nullptr;
    ContentTable* _contentTable = nullptr;
    // The file on disk could not be applied: keep it aside before it is replaced.
    bool _setAsideBeforeSave = false;
    std::unique_ptr<Engine::FileWriter> _writer;
    std::string _lastWritten;   // the text last handed over, or loaded whole
    double _lastWriteAt = 0.0;  // game time of it
};

}  // namespace Zembrin::Tessel::Backbone::Users
