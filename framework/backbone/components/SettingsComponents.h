#pragma once

#include <optional>
#include <string>

#include "engine/platform/Localization.h"
#include "framework/backbone/Reactive.h"
#include "framework/backbone/Users.h"

namespace Zembrin::Tessel::Backbone::Users::Components {

// Makes a component from the payload hooks' one record: the base payload
// plus the record's JSON, and back from the front text.
template <class TRecord, class TComponent>
SerializableQueue<std::string> PayloadWith(const TComponent& component,
                                           SerializableQueue<std::string> base) {
    TRecord record;
    record.Copy(component);
    // Queued behind whatever the base payload already holds, so the base entries keep their places
    // at the front.
    base.Enqueue(::Tessel::Core::Backbone::Serializer::Serialize(record));
    return base;
}

// Read over what the component holds, so that a key the text lacks leaves
// its value as it is.
template <class TRecord, class TComponent>
void ApplyFrontRecord(TComponent& component, SerializableQueue<std::string>& payload,
                      ContentTable* caretaker, const char* what) {
    const auto record = TakeRecordOver<TRecord>(payload, component, what);
    record.Paste(component, caretaker);
}

// --- Audio ---------------------------------------------------------------

class AudioSettingsComponent;

class AudioSettingsComponentCreator final : public UserComponentCreator {
public:
    float InitialMasterVolume() const { return _initialMasterVolume; }
    bool InitialMasterState() const { return _initialMasterState; }
    float InitialSfxVolume() const { return _initialSfxVolume; }
    bool InitialSfxState() const { return _initialSfxState; }
    float InitialMusicVolume() const { return _initialMusicVolume; }
    bool InitialMusicState() const { return _initialMusicState; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // Visits the inherited _requiredComponents, which CanLoad relies on to order the loading.
        UserComponentCreator::Reflect(self, v);
        v.Field("_initialMasterVolume", self._initialMasterVolume);
        v.Field("_initialMasterState", self._initialMasterState);
        v.Field("_initialSfxVolume", self._initialSfxVolume);
        v.Field("_initialSfxState", self._initialSfxState);
        v.Field("_initialMusicVolume", self._initialMusicVolume);
        v.Field("_initialMusicState", self._initialMusicState);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    // These apply to a creator whose data does not set them: full volume and true for all three
    // channels.
    float _initialMasterVolume = 1.0f;
    bool _initialMasterState = true;
    float _initialSfxVolume = 1.0f;
    bool _initialSfxState = true;
    float _initialMusicVolume = 1.0f;
    bool _initialMusicState = true;
};

struct AudioSettingsState final : IState<AudioSettingsComponent, ContentTable> {
    float masterVolume = 1.0f;
    bool masterState = true;
    float sfxVolume = 1.0f;
    bool sfxState = true;
    float musicVolume = 1.0f;
    bool musicState = true;

    void Copy(const AudioSettingsComponent& component) override;
    AudioSettingsComponent& Paste(AudioSettingsComponent& component,
                                  ContentTable* caretaker) const override;
    // A volume outside 0 to 1 is set to the nearest end, one that is no
    // number keeps the component's; each with a warning naming it.
    void KeepVolumesInRange(const AudioSettingsComponent& component);

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("masterVolume", self.masterVolume);
        v.Field("masterState", self.masterState);
        v.Field("sfxVolume", self.sfxVolume);
        v.Field("sfxState", self.sfxState);
        v.Field("musicVolume", self.musicVolume);
        v.Field("musicState", self.musicState);
    }
};

class AudioSettingsComponent final : public UserComponent<AudioSettingsComponentCreator> {
public:
    AudioSettingsComponent();

    // These starting values last until the model is set, when the creator's initial values replace
    // them.
    Reactive<float> MasterVolume{1.0f};
    Reactive<bool> MasterState{true};
    Reactive<float> SfxVolume{1.0f};
    Reactive<bool> SfxState{true};
    Reactive<float> MusicVolume{1.0f};
    Reactive<bool> MusicState{true};

    SerializableQueue<std::string> GetPayload() const override {
        return PayloadWith<AudioSettingsState>(*this, Saveable::GetPayload());
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;

private:
    // Subscribed to ModelSet in the constructor.
    void OnModelSet();
};

// --- Localization --------------------------------------------------------

class LocalizationComponent;

class LocalizationComponentCreator final : public UserComponentCreator {
public:
    // When false, RememberLocale only stores the key and the language in use is not touched.
    bool ShouldForceLanguageChange() const { return _shouldForceLanguageChange; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_shouldForceLanguageChange", self._shouldForceLanguageChange);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    bool _shouldForceLanguageChange = false;
};

// The saved form of the language choice: the key alone, not the locale, so a language that is not
// on offer can still be kept and written back.
struct LocalizationState final : IState<LocalizationComponent, ContentTable> {
    Engine::LocaleKey LocaleId;

    void Copy(const LocalizationComponent& component) override;
    LocalizationComponent& Paste(LocalizationComponent& component,
                                 ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // Spelled with a capital, unlike the fields of the other two records; the name passed here
        // must stay the same for saving and loading to agree.
        v.Field("LocaleId", self.LocaleId);
    }
};

// Takes no initial value from its creator: LocaleId starts default-constructed, and an empty code
// means that no language is selected on load.
class LocalizationComponent final : public UserComponent<LocalizationComponentCreator> {
public:
    Engine::LocaleKey LocaleId;

    // For a locale the caller already has, so no search is made and the "not available" case
    // cannot arise. Both overloads read the creator, so the model must be set before they are
    // called.
    void RememberLocale(const Engine::Locale& locale);
    // A locale the game does not offer is remembered but not selected.
    void RememberLocale(const Engine::LocaleKey& localeId);

    SerializableQueue<std::string> GetPayload() const override {
        return PayloadWith<LocalizationState>(*this, Saveable::GetPayload());
    }
    // Can change the running game's language, because Paste ends in RememberLocale.
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override {
        ApplyFrontRecord<LocalizationState>(*this, payload, caretaker, "the language setting");
    }
};

// --- Nickname ------------------------------------------------------------

class NicknameComponent;

class NicknameComponentCreator final : public UserComponentCreator {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // Has no fields of its own but still passes on the base ones; an empty body would drop the
        // list of required components.
        UserComponentCreator::Reflect(self, v);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;
};

struct NicknameState final : IState<NicknameComponent, ContentTable> {
    std::optional<std::string> nickname;

    void Copy(const NicknameComponent& component) override;
    NicknameComponent& Paste(NicknameComponent& component, ContentTable* caretaker) const override;
    // A nickname longer than a nickname may be is cut to its first
    // characters, with a warning.
    void KeepLengthInLimit();

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("nickname", self.nickname);
    }
};

class NicknameComponent final : public UserComponent<NicknameComponentCreator> {
public:
    // In characters. A nickname is a name the player types and others read
    // on one line: 32 hold any real name or handle (the platforms' handles
    // stop at 16 to 32) and still fit a line of a phone's screen. Anything
    // longer comes from a damaged file.
    static constexpr size_t kMaxLength = 32;

    std::optional<std::string> Nickname;  // absent at first

    // Stores the text as given, without checks; passing std::nullopt removes the nickname. Taken
    // by value and moved, so a temporary is not copied.
    void SetNickname(std::optional<std::string> text) { Nickname = std::move(text); }

    SerializableQueue<std::string> GetPayload() const override {
        return PayloadWith<NicknameState>(*this, Saveable::GetPayload());
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;
};

}  // namespace Zembrin::Tessel::Backbone::Users::Components
