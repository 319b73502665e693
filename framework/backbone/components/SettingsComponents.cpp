/*
 * Gives the audio, language and nickname settings their starting values and moves them between
 * components and saved records. Copy fills a record from a component and Paste writes it back. On
 * load, the audio and nickname records are corrected between reading and pasting, so the component
 * receives only values within limits. The language setting also passes its value on to the game's
 * localization when its creator asks for that.
 */
#include "framework/backbone/components/SettingsComponents.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace Zembrin::Tessel::Backbone::Users::Components {

std::shared_ptr<IContent> AudioSettingsComponentCreator::CreateConcreteInstance() {
    return std::make_shared<AudioSettingsComponent>();
}

AudioSettingsComponent::AudioSettingsComponent() {
    // The component is constructed without its creator, so the initial values can be read only
    // once the model is set.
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

AudioSettingsComponent& AudioSettingsState::Paste(AudioSettingsComponent& c, ContentTable*) const {
    c.MasterVolume = masterVolume;
    c.MasterState = masterState;
    c.SfxVolume = sfxVolume;
    c.SfxState = sfxState;
    c.MusicVolume = musicVolume;
    c.MusicState = musicState;
    return c;
}

namespace {
// Corrects one volume in place: 1.5 becomes 1, -0.2 becomes 0, and 0 and 1 themselves pass. had is
// the value to fall back on, and key names the field in the warning.
void KeepInRange(float& volume, float had, const char* key) {
    // Tested first because every comparison with NaN is false, so the range test below would let
    // it through.
    if (std::isnan(volume)) {
        LoadReport::Add(Engine::LogLevel::Warning,
                        fmt::format("the audio settings: at $.{}: a volume that is no number; "
                                    "it stays {}",
                                    key, had));
        volume = had;
    } else if (volume < 0.0f || volume > 1.0f) {
        const float nearest = std::clamp(volume, 0.0f, 1.0f);
        LoadReport::Add(Engine::LogLevel::Warning,
                        fmt::format("the audio settings: at $.{}: {} is outside 0 to 1; it is "
                                    "set to {}",
                                    key, volume, nearest));
        volume = nearest;
    }
}
}  // namespace

void AudioSettingsState::KeepVolumesInRange(const AudioSettingsComponent& c) {
    KeepInRange(masterVolume, c.MasterVolume.Value(), "masterVolume");
    KeepInRange(sfxVolume, c.SfxVolume.Value(), "sfxVolume");
    KeepInRange(musicVolume, c.MusicVolume.Value(), "musicVolume");
}

void AudioSettingsComponent::SetPayload(SerializableQueue<std::string>& payload,
                                        ContentTable* caretaker) {
    auto record = TakeRecordOver<AudioSettingsState>(payload, *this, "the audio settings");
    // Must come before Paste: the fallback for a volume that is no number is the component's
    // value, which Paste overwrites.
    record.KeepVolumesInRange(*this);
    record.Paste(*this, caretaker);
}

std::shared_ptr<IContent> LocalizationComponentCreator::CreateConcreteInstance() {
    return std::make_shared<LocalizationComponent>();
}

void LocalizationComponent::RememberLocale(const Engine::Locale& locale) {
    // Stored whether or not the language is forced, so the choice is saved either way.
    LocaleId = locale.key;
    if (SpecificModel()->ShouldForceLanguageChange()) {
        const Engine::Locale* selected = Engine::Localization::ChosenLocale();
        // Choosing the locale is skipped when it is already the selected one.
        if (!selected || !(*selected == locale)) {
            Engine::Localization::ChooseLocale(locale.key);
        }
    }
}

void LocalizationComponent::RememberLocale(const Engine::LocaleKey& localeId) {
    LocaleId = localeId;
    // The empty code is caught before the lookup, so a profile without a chosen language causes no
    // warning.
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
    if (!selected || !(*selected == *locale)) {
        Engine::Localization::ChooseLocale(localeId);
    }
}

void LocalizationState::Copy(const LocalizationComponent& c) {
    LocaleId = c.LocaleId;
}

LocalizationComponent& LocalizationState::Paste(LocalizationComponent& c, ContentTable*) const {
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
    c.SetNickname(nickname);
    return c;
}

void NicknameState::KeepLengthInLimit() {
    if (!nickname) {
        return;
    }
    // Counted and cut by characters: a byte that continues one is not one.
    size_t characters = 0;
    size_t cut = nickname->size();
    for (size_t i = 0; i < nickname->size(); ++i) {
        // In UTF-8 a continuation byte has the top bits 10, so masking with 0xC0 leaves 0x80. Only
        // the other bytes start a character.
        if ((static_cast<unsigned char>((*nickname)[i]) & 0xC0) == 0x80) {
            continue;
        }
        // True once at most, at the first byte of the 33rd character, so the cut never splits a
        // character. For 33 two-byte characters, cut is 64 of 66 bytes. The loop runs on so that
        // the warning can give the full count.
        if (characters == NicknameComponent::kMaxLength) {
            cut = i;
        }
        ++characters;
    }
    if (characters <= NicknameComponent::kMaxLength) {
        return;
    }
    nickname->resize(cut);
    LoadReport::Add(
        Engine::LogLevel::Warning,
        fmt::format("the nickname: at $.nickname: {} characters, more than a "
                    "nickname may have ({}); it is cut to its first {}",
                    characters, NicknameComponent::kMaxLength, NicknameComponent::kMaxLength));
}

void NicknameComponent::SetPayload(SerializableQueue<std::string>& payload,
                                   ContentTable* caretaker) {
    auto record = TakeRecordOver<NicknameState>(payload, *this, "the nickname");
    // Shortens the record before it is pasted, as SetNickname checks no length.
    record.KeepLengthInLimit();
    record.Paste(*this, caretaker);
}

}  // namespace Zembrin::Tessel::Backbone::Users::Components
