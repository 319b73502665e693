#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/objects/Component.h"

namespace Engine {

class FieldCheck;

// The samples of a sound file as every backend plays it: a WAV file of
// uncompressed 8- or 16-bit samples, mono or stereo.
struct ClipSamples {
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    const char* data = nullptr;  // inside the file's bytes
    size_t size = 0;             // bytes, whole sample frames
    float Seconds() const;
};

// Plays sound files; the windowed game opens a device, headless runs and
// machines without one play nothing but still know how long each sound is.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // A handle for IsPlaying and Stop; negative when it could not start.
    virtual int Play(const std::string& clipPath, float volume) = 0;
    // The clip over and over from its start until stopped. A backend that
    // cannot repeat plays it once.
    virtual int PlayRepeating(const std::string& clipPath, float volume) {
        return Play(clipPath, volume);
    }
    virtual bool IsPlaying(int handle) const = 0;
    virtual void Stop(int handle) = 0;
};

class Audio {
public:
    // The backend in use; a silent one until another is set.
    static IAudioBackend& Backend();
    static void SetBackend(std::shared_ptr<IAudioBackend> backend);
    // The length in seconds of a WAV file, or 0 when it cannot be read.
    static float ClipLength(const std::string& fullPath);
    // The samples in `file` (a sound file's bytes, which they point into),
    // or why it is not a sound the game can play.
    static std::optional<std::string> ReadClip(const std::string& file, ClipSamples& samples);
    // Where clip paths are found: the asset folder.
    static void SetClipRoot(std::string root);
    static const std::string& ClipRoot();
    // The game's sound switch: while muted no sound starts, and the repeating
    // sounds that were asked for stop until it is switched on again.
    static void SetMuted(bool muted);
    static bool Muted();
};

// Plays nothing; a sound "plays" for its length in game time.
class SilentAudio final : public IAudioBackend {
public:
    int Play(const std::string& clipPath, float volume) override;
    int PlayRepeating(const std::string& clipPath, float volume) override;
    bool IsPlaying(int handle) const override;
    void Stop(int handle) override;

private:
    struct Playing {
        int handle;
        double until;
    };
    std::vector<Playing> _playing;
    std::unordered_map<std::string, float> _lengths;  // by clip, read once
    int _next = 1;
};

// Keeps the clips asked for, in order; tests read it.
class RecordingAudio final : public IAudioBackend {
public:
    int Play(const std::string& clipPath, float volume) override;
    // A repeating clip is kept in `played` too, and stays in `repeating`
    // until stopped.
    int PlayRepeating(const std::string& clipPath, float volume) override;
    bool IsPlaying(int handle) const override;
    void Stop(int handle) override;
    std::vector<std::string> played;
    std::vector<std::pair<int, std::string>> repeating;
};

// A sound on a scene object (the hoover's suction, the coins, the clicks, the
// island's ambience). A repeating one plays from Play until Stop, and the
// sound switch silences and brings it back.
class SoundSource : public Component {
public:
    std::string clip;  // a WAV file under the asset folder
    float volume = 1.0f;
    bool playOnCreate = false;
    bool repeat = false;

    ~SoundSource() override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("clip", self.clip);
        v.Field("volume", self.volume);
        v.Field("playOnCreate", self.playOnCreate);
        v.Field("repeat", self.repeat);
    }
    // A button's click list may sound it.
    template <class M>
    static void Methods(M& m) {
        m.Method("Play", &SoundSource::Play);
        m.Method("Stop", &SoundSource::Stop);
    }

    void Play();
    void Stop();
    bool IsPlaying() const;

    // The clip is a sound the game can play, inside the asset folder: a
    // damaged one is refused as its file loads, not heard as silence later.
    void CheckFields(FieldCheck& check) const;

protected:
    void OnCreate() override;
    // A repeating sound that plays on its own begins with its first frame,
    // after the sound setting of the scene's start is applied, and comes back
    // with its object.
    void OnStart() override;
    void OnActivate() override;
    void OnDeactivate() override { Stop(); }

private:
    friend class Audio;
    void Start();

    int _handle = -1;
    bool _wanted = false;  // a repeating sound asked for, heard or muted
    bool _begun = false;
};

// Where the scene hears from, one per scene. Sounds are not placed in space
// yet, so it only marks the spot for the code that wants to know it.
class SoundListener : public Component {
public:
    template <class Self, class V>
    static void Reflect(Self&, V&) {}
};

}  // namespace Engine
