#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/services/Audio.h"

namespace Engine {

// Sound through the browser's Web Audio, by way of emscripten's OpenAL:
// each clip (a PCM WAV file) is decoded once into a buffer, and each sound
// takes a free source of a small pool.
class WebAudio final : public IAudioBackend {
public:
    // Null, with one line in the log, when the browser has no audio.
    static std::shared_ptr<WebAudio> Open();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    int Play(const std::string& clipPath, float volume) override;
    int PlayRepeating(const std::string& clipPath, float volume) override;
    bool IsPlaying(int handle) const override;
    void Stop(int handle) override;

private:
    WebAudio() = default;
    // The clip's buffer, made on first use; 0 when the file cannot be played.
    unsigned Buffer(const std::string& clipPath);
    int Start(const std::string& clipPath, float volume, bool repeat);

    static constexpr int kSources = 16;
    void* _device = nullptr;   // ALCdevice
    void* _context = nullptr;  // ALCcontext
    unsigned _sources[kSources] = {};
    int _handles[kSources] = {};  // the handle each source plays, 0 for none
    int _next = 1;
    std::unordered_map<std::string, unsigned> _buffers;
};

}  // namespace Engine
