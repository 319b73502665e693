#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/services/Audio.h"

namespace Engine {

// Sound through SDL2_mixer; each sound gets a free channel.
class SdlMixerAudio final : public IAudioBackend {
public:
    // Null, with one line in the log, when no audio device opens.
    static std::shared_ptr<SdlMixerAudio> Open();
    ~SdlMixerAudio() override;
    int Play(const std::string& clipPath, float volume) override;
    int PlayRepeating(const std::string& clipPath, float volume) override;
    bool IsPlaying(int handle) const override;
    void Stop(int handle) override;

private:
    // `times` more after the first, -1 for ever.
    int Start(const std::string& clipPath, float volume, int times);
    std::unordered_map<std::string, void*> _chunks;  // Mix_Chunk by path
};

}  // namespace Engine
