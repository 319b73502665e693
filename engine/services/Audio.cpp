/*
 * Keeps one shared sound backend, clip root and mute switch, and plays the scene's sounds through
 * them. A SoundSource gets a handle from the backend; a repeating one also enters a shared list,
 * which SetMuted walks to stop those sounds and later start them again. The silent backend makes
 * no sound but times each clip from its WAV header, so IsPlaying still answers by the clock. The
 * recording backend only notes what was asked for.
 */
#include "engine/services/Audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/Time.h"

namespace Engine {

namespace {
std::shared_ptr<IAudioBackend>& Current() {
    static std::shared_ptr<IAudioBackend> backend = std::make_shared<SilentAudio>();
    return backend;
}
std::string& Root() {
    static std::string root;
    return root;
}
bool g_muted = false;
// The repeating sounds asked for, heard or waiting out the mute.
std::vector<SoundSource*>& Wanted() {
    // The pointers are not owned. A source adds itself in Play and takes itself out in Stop, which
    // its destructor calls, so no entry outlives its object.
    static std::vector<SoundSource*> sources;
    return sources;
}

// WAV numbers are little-endian whatever the host: the bytes 10 B1 02 00 give 0x0002B110, which is
// 176400.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

IAudioBackend& Audio::Backend() {
    return *Current();
}
void Audio::SetBackend(std::shared_ptr<IAudioBackend> backend) {
    // Null puts a silent backend in place, because Backend() dereferences the pointer without a
    // check.
    Current() = backend ? std::move(backend) : std::make_shared<SilentAudio>();
}
void Audio::SetClipRoot(std::string root) {
    Root() = std::move(root);
}
const std::string& Audio::ClipRoot() {
    return Root();
}

void Audio::SetMuted(bool muted) {
    if (g_muted == muted) {
        return;
    }
    g_muted = muted;
    for (SoundSource* source : Wanted()) {
        // The source stays in the list with its handle cleared, so the unmute can start it again
        // from the clip's beginning. SoundSource::Stop would not do here: it erases from the list
        // this loop is walking.
        if (muted && source->_handle >= 0) {
            Backend().Stop(source->_handle);
            source->_handle = -1;
        } else if (!muted) {
            source->Start();
        }
    }
}
bool Audio::Muted() {
    return g_muted;
}

float Audio::ClipLength(const std::string& fullPath) {
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) {
        return 0.0f;
    }
    unsigned char header[12];
    float seconds = 0.0f;
    uint32_t byteRate = 0;
    if (std::fread(header, 1, 12, f) == 12 && std::memcmp(header, "RIFF", 4) == 0 &&
        std::memcmp(header + 8, "WAVE", 4) == 0) {
        unsigned char chunk[8];
        // Each chunk opens with a four-byte tag and a four-byte size. Unknown chunks are skipped
        // until "data" is found or the file ends, which leaves the length at 0.
        while (std::fread(chunk, 1, 8, f) == 8) {
            const uint32_t size = Le32(chunk + 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
                unsigned char fmt[16];
                if (std::fread(fmt, 1, 16, f) != 16) {
                    break;
                }
                byteRate = Le32(fmt + 8);
                // 16 bytes of the chunk are already read, and chunks are padded to an even length:
                // a size of 18 skips 2 more bytes, and a size of 17 also skips 2.
                std::fseek(f, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR);
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                // Bytes of sound over bytes per second: 352800 / 176400 gives 2 seconds. The rate
                // is still 0 when no "fmt " chunk came first, and the length is then 0.
                seconds = byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
                break;
            } else {
                std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR);
            }
        }
    }
    std::fclose(f);
    return seconds;
}

int SilentAudio::Play(const std::string& clipPath, float) {
    // Each clip's file is read once, and the sounds over are dropped here:
    // a long run neither reads files nor grows with every sound.
    auto it = _lengths.find(clipPath);
    if (it == _lengths.end()) {
        // A file that cannot be read is remembered too, with length 0, so its sound is over at
        // once and the file is not tried again.
        it =
            _lengths.emplace(clipPath, Audio::ClipLength(Audio::ClipRoot() + "/" + clipPath)).first;
    }
    const double now = Time::SinceStartPrecise();
    _playing.erase(std::remove_if(_playing.begin(), _playing.end(),
                                  [&](const Playing& p) { return p.until <= now; }),
                   _playing.end());
    const int handle = _next++;
    _playing.push_back({handle, now + it->second});
    return handle;
}

int SilentAudio::PlayRepeating(const std::string&, float) {
    const int handle = _next++;
    // An infinite end time keeps the sweeps for finished sounds from dropping this entry; it goes
    // when Stop is given its handle.
    _playing.push_back({handle, std::numeric_limits<double>::infinity()});
    return handle;
}

bool SilentAudio::IsPlaying(int handle) const {
    const double now = Time::SinceStartPrecise();
    return std::any_of(_playing.begin(), _playing.end(),
                       [&](const Playing& p) { return p.handle == handle && p.until > now; });
}

void SilentAudio::Stop(int handle) {
    _playing.erase(std::remove_if(_playing.begin(), _playing.end(),
                                  [&](const Playing& p) {
                                      return p.handle == handle ||
                                             p.until <= Time::SinceStartPrecise();
                                  }),
                   _playing.end());
}

int RecordingAudio::Play(const std::string& clipPath, float) {
    played.push_back(clipPath);
    // The handle is the clip's place in `played`, counted from 1. PlayRepeating goes through here
    // as well, so both kinds share one numbering.
    return static_cast<int>(played.size());
}

int RecordingAudio::PlayRepeating(const std::string& clipPath, float volume) {
    const int handle = Play(clipPath, volume);
    repeating.emplace_back(handle, clipPath);
    return handle;
}

bool RecordingAudio::IsPlaying(int handle) const {
    // Only repeating clips count as playing; a clip played once is reported as over straight away.
    return std::any_of(repeating.begin(), repeating.end(),
                       [&](const auto& r) { return r.first == handle; });
}

void RecordingAudio::Stop(int handle) {
    repeating.erase(std::remove_if(repeating.begin(), repeating.end(),
                                   [&](const auto& r) { return r.first == handle; }),
                    repeating.end());
}

SoundSource::~SoundSource() {
    Stop();
}

void SoundSource::OnCreate() {
    if (playOnCreate && !repeat) {
        Play();
    }
}

void SoundSource::OnStart() {
    _begun = true;
    if (playOnCreate && repeat) {
        Play();
    }
}

void SoundSource::OnActivate() {
    // An activation that comes before OnStart is ignored, since OnStart will play the sound
    // itself. Later activations bring back what OnDeactivate stopped.
    if (playOnCreate && repeat && _begun) {
        Play();
    }
}

void SoundSource::Play() {
    if (clip.empty()) {
        return;
    }
    // A single sound asked for while muted is dropped, not kept for the unmute. The handle is that
    // of the latest one started.
    if (!repeat) {
        if (!Audio::Muted()) {
            _handle = Audio::Backend().Play(clip, volume);
        }
        return;
    }
    // Listed before the mute is checked, so that a sound asked for while muted starts on the
    // unmute. The flag keeps the source in the list once.
    if (!_wanted) {
        _wanted = true;
        Wanted().push_back(this);
    }
    if (!Audio::Muted()) {
        Start();
    }
}

void SoundSource::Start() {
    // A repeating sound already heard is not started a second time over it.
    if (_handle < 0 || !Audio::Backend().IsPlaying(_handle)) {
        _handle = Audio::Backend().PlayRepeating(clip, volume);
    }
}

void SoundSource::Stop() {
    if (_handle >= 0) {
        Audio::Backend().Stop(_handle);
        _handle = -1;
    }
    // Kept apart from the handle check: a muted sound has no handle but is still listed, and the
    // unmute would bring it back if it stayed there.
    if (_wanted) {
        _wanted = false;
        auto& wanted = Wanted();
        wanted.erase(std::remove(wanted.begin(), wanted.end(), this), wanted.end());
    }
}

bool SoundSource::IsPlaying() const {
    return _handle >= 0 && Audio::Backend().IsPlaying(_handle);
}

}  // namespace Engine
