/*
 * Fills the audio, language and nickname components and moves their values to and from the saved
 * records. Audio starts from the creator's initial values once the model is set, and a loaded
 * record then replaces them. A loaded language goes through RememberLocale, so applying a profile
 * can also switch the language of the running game. The nickname is carried over as it is.
 */
#include "framework/backbone/components/SettingsComponents.h"

namespace Zembrin::Tessel::Backbone::Users::Components {

std::shared_ptr<IContent> AudioSettingsComponentCreator::CreateConcreteInstance() {
    return std::make_shared<AudioSettingsComponent>();
}

AudioSettingsComponent::AudioSettingsComponent() {
    // The creator's values cannot be read yet in the constructor, so they are taken when the model
    // is set.
    ModelSet() += Engine::Delegate<>(this, &AudioSettingsComponent::OnModelSet);
}

void AudioSettingsComponent::OnModelSet() {
    const auto& creator = *SpecificModel();
    MasterVolume = creator.InitialMasterVolume();
    MasterState = creator.InitialMasterState();
    SfxVolume = creator.InitialSfxVolume();
    SfxState = creator.InitialSfxState();
    MusicVolume = creator.InitialMusicVolume();
    MusicState = creator.InitialMusicState();
}

void AudioSettingsState::Copy(const AudioSettingsComponent& c) {
    masterVolume = c.MasterVolume.Value();
    masterState = c.MasterState.Value();
    sfxVolume = c.SfxVolume.Value();
    sfxState = c.SfxState.Value();
    musicVolume = c.MusicVolume.Value();
    musicState = c.MusicState.Value();
}

// The table is unused because the record holds plain values and refers to no content.
AudioSettingsComponent& AudioSettingsState::Paste(AudioSettingsComponent& c, ContentTable*) const {
    c.MasterVolume = masterVolume;
    c.MasterState = masterState;
    c.SfxVolume = sfxVolume;
    c.SfxState = sfxState;
    c.MusicVolume = musicVolume;
    c.MusicState = musicState;
    return c;
}

std::shared_ptr<IContent> LocalizationComponentCreator::CreateConcreteInstance() {
    return std::make_shared<LocalizationComponent>();
}

void LocalizationComponent::RememberLocale(const Engine::Locale& locale) {
    // Stored before the test, so the choice is saved even when the creator does not force a
    // language change.
    LocaleId = locale.key;
    if (SpecificModel()->ShouldForceLanguageChange()) {
        const Engine::Locale* selected = Engine::Localization::ChosenLocale();
        if (!selected || !(*selected == locale)) {
            Engine::Localization::ChooseLocale(locale.key);
        }
    }
}

void LocalizationComponent::RememberLocale(const Engine::LocaleKey& localeId) {
    // Stored first, so each early return below still keeps the key for the next save.
    LocaleId = localeId;
    if (!SpecificModel()->ShouldForceLanguageChange() || localeId.Code().empty()) {
        return;  // not forced, or no language was ever chosen
    }
    const Engine::Locale* locale = Engine::Localization::FindLocale(localeId);
    if (!locale) {
        // A language this build does not offer: remembered, the current one stays.
        Engine::Log::Warning("The saved language \"" + localeId.Code() +
                             "\" is not available; keeping the current one");
        return;
    }
    const Engine::Locale* selected = Engine::Localization::ChosenLocale();
    // With "fr" saved and "en" chosen, ChooseLocale is called; with "fr" already chosen, or the
    // same locale, nothing happens. The null test comes first because no locale may have been
    // chosen yet.
    if (!selected || !(*selected == *locale)) {
        Engine::Localization::ChooseLocale(localeId);
    }
}

void LocalizationState::Copy(const LocalizationComponent& c) {
    LocaleId = c.LocaleId;
}

LocalizationComponent& LocalizationState::Paste(LocalizationComponent& c, ContentTable*) const {
    // Not a plain assignment: the key overload also selects the locale when the creator forces it.
    c.RememberLocale(LocaleId);
    return c;
}

std::shared_ptr<IContent> NicknameComponentCreator::CreateConcreteInstance() {
    return std::make_shared<NicknameComponent>();
}

void NicknameState::Copy(const NicknameComponent& c) {
    nickname = c.Nickname;
}

NicknameComponent& NicknameState::Paste(NicknameComponent& c, ContentTable*) const {
    // A missing nickname is pasted as missing, so it clears one that was set before.
    c.SetNickname(nickname);
    return c;
}

}  // namespace Zembrin::Tessel::Backbone::Users::Components
