/*
 * Drives the desktop window through SDL2. Opening builds the window, the OpenGL context and the
 * renderer in that order, and the destructor takes them down in reverse. In a frame the input step
 * comes first: it stamps the start time, stores the drawable size and drains SDL's event queue
 * into pause, quit, key and pointer calls. The drawing step then renders at that stored size,
 * swaps the buffers and adds to the timing sums. Screenshots use the same renderer and stored
 * size.
 */
#include "engine/platform/sdl/SdlDisplay.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <fmt/core.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/PointerRouter.h"

namespace Engine {

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const DisplaySettings& settings, std::string& whyNot) {
#if defined(__linux__)
    // Without a desktop session SDL would probe for one and complain.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset: with DISPLAY="" and no WAYLAND_DISPLAY the window is
    // refused here, before SDL is touched.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        whyNot = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers that draw nowhere a person can see.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        whyNot = "no screen to show a window on";
        // No SdlDisplay exists yet whose destructor would shut the subsystem down, so it is done
        // by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and its context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);

    std::unique_ptr<SdlDisplay> display(new SdlDisplay(settings));
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, flags);
    if (!window) {
        // No multisampling on this display? Try once more without it.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    }
    if (!window) {
        whyNot = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // From here on the display owns the window, so the early returns below need no cleanup of
    // their own: dropping `display` runs the destructor, which skips a context that was not
    // created.
    display->_window = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        whyNot = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    display->_context = context;
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    try {
        display->_renderer = std::make_unique<GlRenderer>();
    } catch (const std::exception& e) {
        whyNot = e.what();
        return nullptr;
    }
    display->_renderer->SetInstancing(settings.instancing);
    SDL_GL_GetDrawableSize(window, &display->_width, &display->_height);
    return display;
}

SdlDisplay::SdlDisplay(const DisplaySettings& settings)
    : _settings(settings), _statsSince(std::chrono::steady_clock::now()) {}

// Also runs for a display that Open gave up halfway, hence the null checks on the context and the
// window.
SdlDisplay::~SdlDisplay() {
    _renderer.reset();  // needs the context
    if (_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Window points, y down, become screen pixels, y up, as the interface counts them.
Vector2 SdlDisplay::ToScreen(float x, float y) const {
    // The two sizes differ on a high-DPI screen. With a 540x960 window and a 1080x1920 drawable
    // both scales are 2, so the point (100, 200) becomes (200, 1920 - 400) = (200, 1520).
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &w, &h);
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &pw, &ph);
    const float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f;
    return Vector2(x * sx, static_cast<float>(ph) - y * sy);
}

void SdlDisplay::ForwardMouse(const SDL_Event& e) {
    if (!PointerRouter::IsRunning()) {
        return;
    }
    // Touches arrive as fingers too; their copies as a mouse are dropped.
    const bool fromTouch =
        (e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID;
    // Without this, one touch would reach the router twice: here as the mouse, and through
    // ForwardFinger as a finger.
    if (fromTouch) {
        return;
    }
    if (e.type == SDL_MOUSEMOTION) {
        PointerRouter::Move(
            ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
    } else if (e.button.button == SDL_BUTTON_LEFT) {
        const Vector2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            PointerRouter::Press(p);
        } else {
            PointerRouter::Release(p);
        }
    }
}

// Only leaves a copy of the event in SDL's queue, so nothing reaches the router until TakeInput
// next polls it.
void SdlDisplay::SimulateMouse(MouseAction action, float x, float y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &w, &h);
    // Zeroing leaves `which` at 0, which is not SDL_TOUCH_MOUSEID, so ForwardMouse does not drop
    // the event as a touch's copy.
    SDL_Event e{};
    // Fractions become window points, not pixels, because ToScreen applies the pixel scale later:
    // in a 540x960 window (0.5, 0.25) becomes (270, 240).
    const auto px = static_cast<Sint32>(x * static_cast<float>(w));
    const auto py = static_cast<Sint32>(y * static_cast<float>(h));
    if (action == MouseAction::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = px;
        e.motion.y = py;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        const bool press = action == MouseAction::Press;
        e.type = press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = press ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = px;
        e.button.y = py;
    }
    SDL_PushEvent(&e);
}

void SdlDisplay::ForwardFinger(const SDL_Event& e) {
    if (!PointerRouter::IsRunning()) {
        return;
    }
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &pw, &ph);
    // Finger coordinates are fractions of the window, so they scale straight to pixels without
    // ToScreen. In a 1080x1920 drawable (0.25, 0.25) becomes (270, 1440), with y flipped.
    const Vector2 p(e.tfinger.x * static_cast<float>(pw),
                    (1.0f - e.tfinger.y) * static_cast<float>(ph));
    // Finger ids start past the mouse's pointer 0.
    const auto id = static_cast<int32_t>(e.tfinger.fingerId & 0x3fffffff) + 1;
    // `id` lies between 1 and 0x40000000: the mask drops the sign and high bits of SDL's 64-bit
    // id, so adding 1 cannot overflow.
    if (e.type == SDL_FINGERDOWN) {
        PointerRouter::Press(p, id);
    } else if (e.type == SDL_FINGERUP) {
        PointerRouter::Release(p, id);
    } else {
        PointerRouter::Move(p, id);
    }
}

void SdlDisplay::TakeInput(Runtime& runtime) {
    // Show subtracts this, so the measured time spans input, whatever runs between the two calls,
    // drawing and any wait in the swap.
    _frameStart = std::chrono::steady_clock::now();
    // The interface lays out this frame for the size the window has now.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &_width, &_height);
    Screen::SetSize(Vector2(static_cast<float>(_width), static_cast<float>(_height)));
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                runtime.RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        runtime.SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // If focus comes back while the window still counts as minimised, the game
                        // stays paused; the restore event below clears the flag and resumes it.
                        if (!_minimised) {
                            runtime.SetPaused(false);
                        }
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        _minimised = true;
                        runtime.SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        _minimised = false;
                        runtime.SetPaused(false);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
                ForwardMouse(event);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                ForwardFinger(event);
                break;
            case SDL_KEYDOWN:
                // A held key makes SDL repeat the event. Repeats are dropped here and for F12, so
                // one hold is one press and one picture.
                if (!event.key.repeat) {
                    Input::PressKey(SDL_GetKeyName(event.key.keysym.sym));
                }
                if (event.key.keysym.sym == SDLK_F12 && !event.key.repeat) {
                    std::string folder = _settings.screenshotFolder.empty()
                                             ? std::string(".")
                                             : _settings.screenshotFolder;
                    std::filesystem::create_directories(folder);
                    // The time counts whole seconds, so the shot counter keeps two pictures taken
                    // within the same second from sharing a name.
                    const std::string path =
                        fmt::format("{}/bramblewick-{}-{}.png", folder,
                                    static_cast<long long>(std::time(nullptr)), ++_shots);
                    try {
                        Screenshot(runtime, path);
                        Log::Message("Screenshot saved to " + path);
                    } catch (const std::exception& e) {
                        Log::Error(e.what());
                    }
                }
                break;
            default:
                break;
        }
    }
}

void SdlDisplay::Show(Runtime& runtime) {
    _renderer->Render(_width, _height, runtime.GetUi());
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    if (!_firstFrameShown) {
        _firstFrameShown = true;
        Log::Message(fmt::format("The window shows its first frame {:.0f} ms after start",
                                 Application::MillisecondsSinceStart()));
    }
    const auto now = std::chrono::steady_clock::now();
    _frameMsSum += std::chrono::duration<double, std::milli>(now - _frameStart).count();
    ++_frameCount;
    if (_settings.stats && now - _statsSince >= std::chrono::seconds(1)) {
        PrintStats();
        _statsSince = now;
    }
}

RenderStats SdlDisplay::LastFrameStats() const {
    return _renderer->Stats();
}

// The time is a mean over the frames since the last print: 60 frames that add up to 960 ms show as
// 16.00 ms/frame. The draw counts are not averaged.
void SdlDisplay::PrintStats() {
    const RenderStats& s = _renderer->Stats();
    Log::Message(fmt::format(
        "render: {} draw calls, {} triangles, {} objects, {:.2f} ms/frame "
        "(mean of {} frames, {}x{}, instancing {})",
        s.drawCalls, s.triangles, s.instances, _frameCount ? _frameMsSum / _frameCount : 0.0,
        _frameCount, _width, _height, _settings.instancing ? "on" : "off"));
    // Starting again from zero makes the next line cover its own frames only, and lets OnQuit tell
    // whether frames remain unprinted.
    _frameMsSum = 0.0;
    _frameCount = 0;
}

void SdlDisplay::OnQuit(Runtime& runtime) {
    if (_settings.stats && _frameCount > 0) {
        PrintStats();
    }
    if (!_settings.screenshotPath.empty()) {
        try {
            Screenshot(runtime, _settings.screenshotPath);
            Log::Message("Screenshot saved to " + _settings.screenshotPath);
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    }
}

// Does not swap, so the window keeps showing what it showed. The pixels must be read before a
// swap, which would leave the back buffer's content undefined.
void SdlDisplay::Screenshot(const Runtime& runtime, const std::string& path) {
    // Drawn again into the back buffer so that the picture is this frame exactly.
    _renderer->Render(_width, _height, runtime.GetUi());
    WritePng(path, _renderer->ReadPixels(_width, _height), _width, _height);
}

}  // namespace Engine
