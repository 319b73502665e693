/*
 * Loads sound files as SDL_mixer chunks and plays them on 16 channels. Play and PlayRepeating both
 * go through Start, which keeps one chunk per clip path and returns the channel number as the
 * handle for IsPlaying and Stop, or -1 when nothing sounds.
 */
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
    // Playback ends first because the channels read from the chunks freed below.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : _chunks) {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixerAudio::Play(const std::string& clipPath, float volume) {
    return Start(clipPath, volume, 0);
}

int SdlMixerAudio::PlayRepeating(const std::string& clipPath, float volume) {
    return Start(clipPath, volume, -1);
}

int SdlMixerAudio::Start(const std::string& clipPath, float volume, int times) {
    auto it = _chunks.find(clipPath);
    if (it == _chunks.end()) {
        const std::string full = Audio::ClipRoot() + "/" + clipPath;
        Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
        if (!chunk) {
            Log::Warning("The sound \"" + full + "\" cannot be played: " + Mix_GetError());
        }
        // A failed load is stored as null too, so a bad file is read and warned about once, and
        // later calls just return -1.
        it = _chunks.emplace(clipPath, chunk).first;
    }
    auto* chunk = static_cast<Mix_Chunk*>(it->second);
    if (!chunk) {
        return -1;
    }
    const int channel = Mix_PlayChannel(-1, chunk, times);
    // The volume is the channel's: one clip may sound at two volumes at once.
    if (channel >= 0) {
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
    return channel;
}

bool SdlMixerAudio::IsPlaying(int handle) const {
    // SDL_mixer takes channel -1 to mean all channels, so without this check a failed Play's
    // handle would report on every sound.
    return handle >= 0 && Mix_Playing(handle) != 0;
}

void SdlMixerAudio::Stop(int handle) {
    if (handle >= 0) {
        Mix_HaltChannel(handle);
    }
}

}  // namespace Engine
