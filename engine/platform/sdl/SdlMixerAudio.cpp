#include "engine/platform/sdl/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

std::shared_ptr<SdlMixerAudio> SdlMixerAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Message(std::string("No audio device (") + SDL_GetError() + "): the game is silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    return std::shared_ptr<SdlMixerAudio>(new SdlMixerAudio());
}

SdlMixerAudio::~SdlMixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : _chunks) {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixerAudio::Play(const std::string& clipPath, float volume) {
    auto it = _chunks.find(clipPath);
    if (it == _chunks.end()) {
        const std::string full = Audio::ClipRoot() + "/" + clipPath;
        Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
        if (!chunk) {
            Log::Warning("The sound \"" + full + "\" cannot be played: " + Mix_GetError());
        }
        it = _chunks.emplace(clipPath, chunk).first;
    }
    auto* chunk = static_cast<Mix_Chunk*>(it->second);
    if (!chunk) {
        return -1;
    }
    Mix_VolumeChunk(chunk, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return Mix_PlayChannel(-1, chunk, 0);
}

bool SdlMixerAudio::IsPlaying(int handle) const {
    return handle >= 0 && Mix_Playing(handle) != 0;
}

void SdlMixerAudio::Stop(int handle) {
    if (handle >= 0) {
        Mix_HaltChannel(handle);
    }
}

}  // namespace Engine
