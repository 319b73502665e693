/*
 * Plays WAV clips through OpenAL with a fixed pool of sources. A start looks up the clip's buffer,
 * which is read and parsed on first use, then takes the first source that is not playing and gives
 * it a new handle. IsPlaying and Stop find the source again by that handle, so the handle array
 * ties the callers to the pool. Open makes the device, the context and the sources, and the
 * destructor takes them down in reverse.
 */
#include "engine/platform/web/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace Engine {

namespace {

uint32_t Le32(const char* p) {
    // Unsigned bytes keep values from 0x80 up from being sign-extended. Only the top byte needs
    // the wider cast below, since shifting it by 24 could overflow an int.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
uint16_t Le16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// The data pointer refers into the string given to ParseWav, so that string must stay alive until
// alBufferData has copied the samples.
struct Pcm {
    ALenum format = 0;
    ALsizei rate = 0;
    const char* data = nullptr;
    ALsizei size = 0;
};

// The samples of an uncompressed WAV file of 8 or 16 bits, mono or stereo.
bool ParseWav(const std::string& file, Pcm& pcm) {
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    uint16_t channels = 0, bits = 0, kind = 0;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint32_t size = Le32(file.data() + at + 4);
        const size_t body = at + 8;
        // Comparing with the bytes left, instead of adding size to body, keeps a huge size from
        // wrapping round and passing the check.
        if (size > file.size() - body) {
            return false;
        }
        if (file.compare(at, 4, "fmt ") == 0 && size >= 16) {
            kind = Le16(file.data() + body);
            channels = Le16(file.data() + body + 2);
            pcm.rate = static_cast<ALsizei>(Le32(file.data() + body + 4));
            bits = Le16(file.data() + body + 14);
        } else if (file.compare(at, 4, "data") == 0) {
            pcm.data = file.data() + body;
            pcm.size = static_cast<ALsizei>(size);
            // The search ends at the samples, so the format chunk has to come before them:
            // otherwise kind is still 0 and the file is refused below.
            break;
        }
        // Chunks are padded to an even length: a body of 5 bytes at offset 20 ends at 25, and the
        // next chunk starts at 26.
        at = body + size + (size & 1);
    }
    if (kind != 1 || !pcm.data || pcm.rate <= 0) {
        return false;
    }
    if (channels == 1 && bits == 8) {
        pcm.format = AL_FORMAT_MONO8;
    } else if (channels == 1 && bits == 16) {
        pcm.format = AL_FORMAT_MONO16;
    } else if (channels == 2 && bits == 8) {
        pcm.format = AL_FORMAT_STEREO8;
    } else if (channels == 2 && bits == 16) {
        pcm.format = AL_FORMAT_STEREO16;
    } else {
        return false;
    }
    return true;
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
    // The sources go first because OpenAL refuses to delete a buffer that is still attached to
    // one, and both deletions need the context to be current.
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
    if (it != _buffers.end()) {
        return it->second;
    }
    unsigned buffer = 0;
    try {
        const std::string file = ReadAllText(Audio::ClipRoot() + "/" + clipPath);
        Pcm pcm;
        if (!ParseWav(file, pcm)) {
            Log::Warning("The sound \"" + clipPath + "\" is not a PCM WAV file of 8 or 16 bits");
        } else {
            alGenBuffers(1, &buffer);
            alBufferData(buffer, pcm.format, pcm.data, pcm.size, pcm.rate);
        }
    } catch (const std::exception& e) {
        Log::Warning(e.what());
    }
    // A failure is stored as 0, so an unplayable clip is read and warned about only once.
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
        // A source whose sound has ended still holds its old handle, but IsPlaying also asks for
        // the source's state, so the source counts as free.
        if (IsPlaying(_handles[i])) {
            continue;
        }
        // OpenAL accepts a new buffer only on a source that is neither playing nor paused.
        alSourceStop(_sources[i]);
        alSourcei(_sources[i], AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(_sources[i], AL_GAIN, volume);
        alSourcei(_sources[i], AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
        alSourcePlay(_sources[i]);
        // Handles are not reused with their source: if sound 1 ends and sound 2 takes its source,
        // Stop(1) matches nothing and sound 2 plays on.
        _handles[i] = _next++;
        return _handles[i];
    }
    return -1;  // every source is busy: this sound is dropped
}

bool WebAudio::IsPlaying(int handle) const {
    // Zero marks a source without a handle, so it must not be looked up as one.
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
        if (handle > 0 && _handles[i] == handle) {
            alSourceStop(_sources[i]);
            _handles[i] = 0;
        }
    }
}

}  // namespace Engine
