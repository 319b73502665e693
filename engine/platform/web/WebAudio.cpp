/*
 * Plays clips through OpenAL on a fixed pool of sources. A play request looks up or fills the
 * clip's buffer, takes the first source that is not playing and returns a new positive handle, or
 * -1 when there is no buffer or no free source. The table of handles beside the sources is the
 * link back: asking about a sound or stopping it searches that table for its handle.
 */
#include "engine/platform/web/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace Engine {

namespace {

// The buffer format of a clip's samples.
ALenum FormatOf(const ClipSamples& samples) {
    // Any channel count other than 1 takes a stereo format, and any depth other than 8 a 16-bit
    // one.
    if (samples.channels == 1) {
        return samples.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    return samples.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

std::shared_ptr<WebAudio> WebAudio::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Message("No audio in this browser: the game plays silently");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        Log::Message("No audio in this browser: the game plays silently");
        return nullptr;
    }
    std::shared_ptr<WebAudio> audio(new WebAudio());
    audio->_device = device;
    audio->_context = context;
    alGenSources(kSources, audio->_sources);
    return audio;
}

WebAudio::~WebAudio() {
    // A buffer still attached to a source cannot be deleted, so the sources go first.
    alDeleteSources(kSources, _sources);
    for (auto& [path, buffer] : _buffers) {
        if (buffer) {
            alDeleteBuffers(1, &buffer);
        }
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(_context));
    alcCloseDevice(static_cast<ALCdevice*>(_device));
}

unsigned WebAudio::Buffer(const std::string& clipPath) {
    auto it = _buffers.find(clipPath);
    // A 0 from an earlier failure is found here too, so a clip that cannot be played is read and
    // logged once.
    if (it != _buffers.end()) {
        return it->second;
    }
    unsigned buffer = 0;
    try {
        const std::string file = ReadAllText(Audio::ClipRoot() + "/" + clipPath);
        ClipSamples samples;
        if (auto why = Audio::ReadClip(file, samples)) {
            Log::Warning("The sound \"" + clipPath + "\" cannot be played: " + *why);
        } else {
            alGenBuffers(1, &buffer);
            alBufferData(buffer, FormatOf(samples), samples.data,
                         static_cast<ALsizei>(samples.size), samples.sampleRate);
        }
    } catch (const std::exception& e) {
        Log::Warning(e.what());
    }
    _buffers.emplace(clipPath, buffer);
    return buffer;
}

int WebAudio::Play(const std::string& clipPath, float volume) {
    return Start(clipPath, volume, false);
}

int WebAudio::PlayRepeating(const std::string& clipPath, float volume) {
    return Start(clipPath, volume, true);
}

int WebAudio::Start(const std::string& clipPath, float volume, bool repeat) {
    const unsigned buffer = Buffer(clipPath);
    if (!buffer) {
        return -1;
    }
    for (int i = 0; i < kSources; ++i) {
        // Entries of 0 and handles of finished sounds both count as free. Once the source is taken
        // over, the old handle is overwritten, so IsPlaying and Stop no longer find it.
        if (IsPlaying(_handles[i])) {
            continue;
        }
        alSourceStop(_sources[i]);
        alSourcei(_sources[i], AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(_sources[i], AL_GAIN, volume);
        alSourcei(_sources[i], AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
        alSourcePlay(_sources[i]);
        _handles[i] = _next++;
        return _handles[i];
    }
    return -1;  // every source is busy: this sound is dropped
}

bool WebAudio::IsPlaying(int handle) const {
    if (handle <= 0) {
        return false;
    }
    for (int i = 0; i < kSources; ++i) {
        if (_handles[i] == handle) {
            ALint state = 0;
            alGetSourcei(_sources[i], AL_SOURCE_STATE, &state);
            return state == AL_PLAYING;
        }
    }
    return false;
}

void WebAudio::Stop(int handle) {
    for (int i = 0; i < kSources; ++i) {
        // Idle entries hold 0, so without the check for a positive handle Stop(0) would match
        // them; the -1 of a dropped sound matches nothing.
        if (handle > 0 && _handles[i] == handle) {
            alSourceStop(_sources[i]);
            _handles[i] = 0;
        }
    }
}

}  // namespace Engine
