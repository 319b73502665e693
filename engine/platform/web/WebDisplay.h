#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/runtime/Runtime.h"

namespace Engine {

class GlRenderer;

// The page's canvas: a WebGL2 context at the device's pixel ratio, the
// browser's touches and mouse turned into the runtime's pointer events, the
// page being hidden or shown turned into pause and resume, and the safe
// area from the browser's insets.
class WebDisplay final : public Display {
public:
    // The display on the canvas found by `selector` ("#canvas"), or null
    // with `whyNot` set when the browser gives no WebGL2 context.
    static std::unique_ptr<WebDisplay> Open(const std::string& selector, std::string& whyNot);
    ~WebDisplay() override;
    WebDisplay(const WebDisplay&) = delete;
    WebDisplay& operator=(const WebDisplay&) = delete;

    // The runtime that the page's hide and show pause and resume; the
    // display stops calling it when it is set to null.
    void Attach(Runtime* runtime) { _runtime = runtime; }

    void TakeInput(Runtime& runtime) override;
    void Show(Runtime& runtime) override;

    int Width() const { return _width; }
    int Height() const { return _height; }
    int FramesShown() const { return _framesShown; }

    // A pointer event as the browser gave it: CSS pixels from the canvas's
    // top left. Kept until the next frame's input phase.
    enum class PointerAction { Press, Move, Release };
    void Queue(PointerAction action, float cssX, float cssY, int32_t pointer);
    // The page was hidden (true) or shown again.
    void PageHidden(bool hidden);

private:
    explicit WebDisplay(std::string selector);
    void FitCanvas();

    struct Queued {
        PointerAction action;
        float x, y;
        int32_t pointer;
    };
    std::string _selector;
    int _context = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    std::unique_ptr<GlRenderer> _renderer;
    Runtime* _runtime = nullptr;
    std::vector<Queued> _queued;
    int _width = 0;
    int _height = 0;
    double _pixelRatio = 1.0;
    int _framesShown = 0;
    bool _mouseDown = false;
};

}  // namespace Engine
