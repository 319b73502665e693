#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/runtime/Runtime.h"

union SDL_Event;

namespace Engine {

class GlRenderer;
struct RenderStats;

struct DisplaySettings {
    int width = 540;
    int height = 960;
    std::string title = "Bramblewick";
    bool instancing = true;
    bool stats = false;            // a statistics line once a second
    std::string screenshotPath;    // written from the last frame at quit
    std::string screenshotFolder;  // where F12 puts its pictures
    bool vsync = true;
};

// The desktop window: SDL2 with an OpenGL 3.3 core context. It turns window
// events into the runtime's pause, resume and quit, draws each frame and takes
// screenshots.
class SdlDisplay final : public Display {
public:
    // The window, or null with `whyNot` set when there is no display.
    static std::unique_ptr<SdlDisplay> Open(const DisplaySettings& settings, std::string& whyNot);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    void TakeInput(Runtime& runtime) override;
    void Show(Runtime& runtime) override;
    void OnQuit(Runtime& runtime) override;

    // Draws the current state and writes it as a PNG; throws naming the path.
    void Screenshot(const Runtime& runtime, const std::string& path);

    // Queues the left mouse button's press, a slide with it held or its release, at a
    // point of the window (fractions of its size, y from the top), as if a
    // person used the mouse: it goes through the same event handling.
    enum class MouseAction { Press, Move, Release };
    void SimulateMouse(MouseAction action, float x, float y);

    // What the last frame drew.
    RenderStats LastFrameStats() const;

    int Width() const { return _width; }
    int Height() const { return _height; }

private:
    Vector2 ToScreen(float x, float y) const;
    void ForwardMouse(const SDL_Event& e);
    void ForwardFinger(const SDL_Event& e);
    explicit SdlDisplay(const DisplaySettings& settings);
    void PrintStats();

    DisplaySettings _settings;
    void* _window = nullptr;   // SDL_Window
    void* _context = nullptr;  // SDL_GLContext
    std::unique_ptr<GlRenderer> _renderer;
    int _width = 0;
    int _height = 0;
    bool _minimised = false;
    bool _firstFrameShown = false;
    std::chrono::steady_clock::time_point _frameStart;
    double _frameMsSum = 0.0;
    int _frameCount = 0;
    std::chrono::steady_clock::time_point _statsSince;
    int _shots = 0;
};

}  // namespace Engine
