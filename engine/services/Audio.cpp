/*
 * Plays clips through a replaceable backend, reads WAV files to check and time them, and keeps
 * repeating sounds in step with the mute. A SoundSource asks the current backend to play and keeps
 * the handle it gets, a negative one meaning none. A repeating source also joins a shared list,
 * which SetMuted walks to stop or start sounds. Two backends here make no sound: one tracks time
 * by clip length, the other records what was asked. No lock guards the shared backend, root, mute
 * flag and list, so calls that touch them must not overlap.
 */
#include "engine/services/Audio.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/assets/FieldLoader.h"
#include "engine/core/Time.h"
#include "engine/platform/FileSystem.h"

namespace Engine {

namespace {
// Built on first use with a silent backend, so there is one to call before SetBackend has run.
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
    // Holds plain pointers without owning them: a source must take itself out before it dies.
    static std::vector<SoundSource*> sources;
    return sources;
}

// Puts the value together byte by byte, so neither the machine's byte order nor the alignment of p
// matters. Bytes 44 AC 00 00 (hex) give 44100.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t Le16(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
}  // namespace

IAudioBackend& Audio::Backend() {
    return *Current();
}
void Audio::SetBackend(std::shared_ptr<IAudioBackend> backend) {
    // Null brings back a silent backend, so Backend() can dereference without a check.
    Current() = backend ? std::move(backend) : std::make_shared<SilentAudio>();
}
void Audio::SetClipRoot(std::string root) {
    Root() = std::move(root);
}
const std::string& Audio::ClipRoot() {
    return Root();
}

// Only repeating sounds are touched. Muting clears their handles but leaves them listed, which is
// how unmuting finds them; a one-shot already playing runs on to its end.
void Audio::SetMuted(bool muted) {
    if (g_muted == muted) {
        return;
    }
    g_muted = muted;
    for (SoundSource* source : Wanted()) {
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

// At 44100 Hz with 2 channels of 16 bits a second takes 44100 * 2 * 2 = 176400 bytes, so 88200
// bytes last 0.5 seconds. A format with a zero in it gives 0 instead of a division by zero.
float ClipSamples::Seconds() const {
    const double bytesPerSecond = double(sampleRate) * channels * (bitsPerSample / 8);
    return bytesPerSecond > 0 ? static_cast<float>(double(size) / bytesPerSecond) : 0.0f;
}

// A file that can't be read or isn't a playable WAV counts as 0 seconds long, with no error passed
// on.
float Audio::ClipLength(const std::string& fullPath) {
    std::string file;
    try {
        file = ReadAllText(fullPath);
    } catch (const std::exception&) {
        return 0.0f;
    }
    ClipSamples samples;
    return ReadClip(file, samples) ? 0.0f : samples.Seconds();
}

// Returns the reason for refusing the file, or nothing on success. On success samples.data points
// into `file`, so the caller must keep that string alive and unchanged while using it.
std::optional<std::string> Audio::ReadClip(const std::string& file, ClipSamples& samples) {
    samples = ClipSamples{};
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) {
        return "it is not a WAV file";
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    bool haveFormat = false;
    uint32_t blockAlign = 0;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const uint32_t size = Le32(bytes + at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so the subtraction can't wrap; comparing
        // this way also avoids overflow in body + size.
        if (size > file.size() - body) {
            return fmt::format("its \"{}\" chunk says {} bytes and the file holds {} after it", id,
                               size, file.size() - body);
        }
        if (id == "fmt ") {
            if (size < 16) {
                return std::string("its format chunk is too short");
            }
            const unsigned char* f = bytes + body;
            const uint32_t encoding = Le16(f), channels = Le16(f + 2), rate = Le32(f + 4),
                           byteRate = Le32(f + 8), bits = Le16(f + 14);
            blockAlign = Le16(f + 12);
            if (encoding != 1) {
                return fmt::format("its samples are encoded (format {}), not plain PCM", encoding);
            }
            if (channels != 1 && channels != 2) {
                return fmt::format("it has {} channels, not 1 or 2", channels);
            }
            if (bits != 8 && bits != 16) {
                return fmt::format("it has {} bits a sample, not 8 or 16", bits);
            }
            if (rate < 1000 || rate > 192000) {
                return fmt::format("its sample rate of {} is outside 1000 to 192000", rate);
            }
            // Two channels of 16 bits make a frame of 4 bytes, and 44100 of those make 176400
            // bytes a second. The range checks above keep the product far below the 32-bit limit.
            if (blockAlign != channels * bits / 8 || byteRate != rate * blockAlign) {
                return fmt::format(
                    "its frame of {} bytes and {} bytes a second do not fit {} "
                    "channel(s) of {} bits at {} a second",
                    blockAlign, byteRate, channels, bits, rate);
            }
            samples.channels = static_cast<int>(channels);
            samples.bitsPerSample = static_cast<int>(bits);
            samples.sampleRate = static_cast<int>(rate);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                return std::string("its samples come before their format");
            }
            if (size == 0) {
                return std::string("it holds no samples");
            }
            // blockAlign can't be zero here, as haveFormat is set only once it has matched a valid
            // channel and bit count.
            if (size % blockAlign != 0) {
                return fmt::format("its {} bytes of samples end inside a frame of {}", size,
                                   blockAlign);
            }
            samples.data = file.data() + body;
            samples.size = size;
            return std::nullopt;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a body at 20
        // with size 5 puts the next chunk at 26. Chunks with other ids are passed over here too.
        at = body + size + (size & 1);
    }
    return std::string(haveFormat ? "it has no samples (no data chunk)" : "it has no format chunk");
}

// An empty clip is no problem, since Play ignores it. Without a full path the file can't be looked
// at, so the check ends quietly.
void SoundSource::CheckFields(FieldCheck& check) const {
    if (clip.empty()) {
        return;
    }
    if (auto why = check.WhyOutside(clip)) {
        check.Problem("clip", *why);
        return;
    }
    const auto path = check.FullPath(clip);
    if (!path) {
        return;
    }
    if (!FileExists(*path)) {
        check.Problem("clip", "there is no sound file \"" + clip + "\"");
        return;
    }
    std::string file;
    try {
        file = ReadAllText(*path);
    } catch (const std::exception& e) {
        check.Problem("clip", e.what());
        return;
    }
    ClipSamples samples;
    if (auto why = Audio::ReadClip(file, samples)) {
        check.Problem("clip", "\"" + clip + "\" is not a sound the game can play: " + *why);
    }
}

int SilentAudio::Play(const std::string& clipPath, float) {
    // Each clip's file is read once, and the sounds over are dropped here:
    // a long run neither reads files nor grows with every sound.
    auto it = _lengths.find(clipPath);
    if (it == _lengths.end()) {
        it =
            _lengths.emplace(clipPath, Audio::ClipLength(Audio::ClipRoot() + "/" + clipPath)).first;
    }
    // A clip of length 0 ends the moment it starts, so IsPlaying is false for it at once.
    const double now = Time::SinceStartPrecise();
    _playing.erase(std::remove_if(_playing.begin(), _playing.end(),
                                  [&](const Playing& p) { return p.until <= now; }),
                   _playing.end());
    const int handle = _next++;
    _playing.push_back({handle, now + it->second});
    return handle;
}

// The infinite end time keeps the entry through every clean-up by time; only Stop with its handle
// removes it.
int SilentAudio::PlayRepeating(const std::string&, float) {
    const int handle = _next++;
    _playing.push_back({handle, std::numeric_limits<double>::infinity()});
    return handle;
}

bool SilentAudio::IsPlaying(int handle) const {
    const double now = Time::SinceStartPrecise();
    return std::any_of(_playing.begin(), _playing.end(),
                       [&](const Playing& p) { return p.handle == handle && p.until > now; });
}

// Also drops sounds whose time is over; a handle no longer listed does no harm.
void SilentAudio::Stop(int handle) {
    _playing.erase(std::remove_if(_playing.begin(), _playing.end(),
                                  [&](const Playing& p) {
                                      return p.handle == handle ||
                                             p.until <= Time::SinceStartPrecise();
                                  }),
                   _playing.end());
}

// The handle is the count of plays so far, so the first is 1 and handle n belongs to played[n - 1]
// as long as the list isn't cleared.
int RecordingAudio::Play(const std::string& clipPath, float) {
    played.push_back(clipPath);
    return static_cast<int>(played.size());
}

int RecordingAudio::PlayRepeating(const std::string& clipPath, float volume) {
    const int handle = Play(clipPath, volume);
    repeating.emplace_back(handle, clipPath);
    return handle;
}

// One-shots are never reported as playing, because only repeating sounds are listed with their
// handles.
bool RecordingAudio::IsPlaying(int handle) const {
    return std::any_of(repeating.begin(), repeating.end(),
                       [&](const auto& r) { return r.first == handle; });
}

void RecordingAudio::Stop(int handle) {
    repeating.erase(std::remove_if(repeating.begin(), repeating.end(),
                                   [&](const auto& r) { return r.first == handle; }),
                    repeating.end());
}

// Needed so that the shared list keeps no pointer to a dead source and a repeating sound doesn't
// outlive its owner.
SoundSource::~SoundSource() {
    Stop();
}

// One-shots set to play by themselves start here, while repeating ones wait for OnStart.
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

// An activation before OnStart is ignored, as OnStart will do the playing; later ones ask for the
// sound again.
void SoundSource::OnActivate() {
    if (playOnCreate && repeat && _begun) {
        Play();
    }
}

void SoundSource::Play() {
    if (clip.empty()) {
        return;
    }
    if (!repeat) {
        // A one-shot asked for during the mute is dropped, not played late. A repeating sound is
        // listed below either way, so unmuting can start it.
        if (!Audio::Muted()) {
            _handle = Audio::Backend().Play(clip, volume);
        }
        return;
    }
    // The flag keeps a source from being listed twice when Play is called again.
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

// Leaving the list matters even without a handle: a muted repeating sound has none, yet would
// start on unmuting if it stayed listed.
void SoundSource::Stop() {
    if (_handle >= 0) {
        Audio::Backend().Stop(_handle);
        _handle = -1;
    }
    if (_wanted) {
        _wanted = false;
        auto& wanted = Wanted();
        wanted.erase(std::remove(wanted.begin(), wanted.end(), this), wanted.end());
    }
}

// False for a repeating sound that is waiting out the mute, since its handle was cleared.
bool SoundSource::IsPlaying() const {
    return _handle >= 0 && Audio::Backend().IsPlaying(_handle);
}

}  // namespace Engine
