/*
 * Runs the game's display on a page's canvas: a WebGL2 context, pointer input and the page's
 * visibility. Browser callbacks only queue pointer events in CSS pixels; TakeInput later refits
 * the canvas, converts the queued points to screen pixels and hands them to PointerRouter in
 * order, and Show draws the frame. Visibility changes and leaving the page do not wait for a
 * frame: they pause or resume the runtime and flush the files at once. The callbacks hold a raw
 * pointer to the display, so they are registered last in Open and removed first in the destructor.
 */
#include "engine/platform/web/WebDisplay.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/web/WebFiles.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/PointerRouter.h"

namespace Engine {

namespace {

// The insets that the page's probe element takes from the browser's safe
// area (env(safe-area-inset-*)), in CSS pixels: top, right, bottom, left.
// clang-format off
EM_JS(void, ReadSafeInsets, (double* insets), {
    const probe = document.getElementById('safe-area-probe');
    const style = probe ? getComputedStyle(probe) : null;
    const read = function(name) {
        // parseFloat drops the unit, so "47px" gives 47; an absent or unreadable value gives NaN,
        // which becomes 0.
        return style ? (parseFloat(style.getPropertyValue(name)) || 0) : 0;
    };
    HEAPF64[(insets >> 3) + 0] = read('padding-top');
    HEAPF64[(insets >> 3) + 1] = read('padding-right');
    HEAPF64[(insets >> 3) + 2] = read('padding-bottom');
    HEAPF64[(insets >> 3) + 3] = read('padding-left');
});
// clang-format on

// Tells the page that the first frame is drawn: it hides the loading bar
// and keeps the time for whoever measures it.
// clang-format off
EM_JS(void, AnnounceFirstFrame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* display) {
    auto* self = static_cast<WebDisplay*>(display);
    using Action = WebDisplay::PointerAction;
    // A cancelled touch also falls through to Release, so a finger the browser takes away does not
    // stay pressed.
    const Action action = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Action::Press
                          : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Action::Move
                                                               : Action::Release;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event lists the fingers still resting on the screen as well; without this check,
        // lifting one finger would release them all.
        if (!t.isChanged) {
            continue;
        }
        // Finger ids start past the mouse's pointer 0.
        const auto id = static_cast<int32_t>(t.identifier & 0x3fffffff) + 1;
        self->Queue(action, static_cast<float>(t.targetX), static_cast<float>(t.targetY), id);
    }
    return EM_TRUE;  // no scrolling, no zoom, no mouse events made from touches
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* display) {
    auto* self = static_cast<WebDisplay*>(display);
    using Action = WebDisplay::PointerAction;
    // Only the left button counts. A move is let through whatever its button field says, because
    // that field tells of presses and releases; Queue decides whether the button is held.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
        return EM_FALSE;
    }
    const Action action = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Action::Press
                          : type == EMSCRIPTEN_EVENT_MOUSEUP ? Action::Release
                                                             : Action::Move;
    self->Queue(action, static_cast<float>(e->targetX), static_cast<float>(e->targetY), 0);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* display) {
    static_cast<WebDisplay*>(display)->PageHidden(e->hidden != 0);
    return EM_FALSE;
}

const char* OnLeaving(int, const void*, void* display) {
    // The page may be gone before another frame runs, so the pause and the flush happen here, in
    // the event itself.
    static_cast<WebDisplay*>(display)->PageHidden(true);
    return nullptr;  // no question to the player
}

}  // namespace

std::unique_ptr<WebDisplay> WebDisplay::Open(const std::string& selector, std::string& whyNot) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_TRUE;  // screenshots read what is shown
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector.c_str(), &attributes);
    if (context <= 0) {
        whyNot = "this browser gives no WebGL2 context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    std::unique_ptr<WebDisplay> display(new WebDisplay(selector));
    display->_context = static_cast<int>(context);
    display->FitCanvas();
    try {
        display->_renderer = std::make_unique<GlRenderer>();
    } catch (const std::exception& e) {
        whyNot = e.what();
        // Returning destroys the display, and its destructor frees the context; no callback has
        // been registered yet that could point to it.
        return nullptr;
    }
    // From here on the browser holds a raw pointer to the display, so it must stay at this address
    // until its destructor clears the callbacks. A callback added here needs its matching removal
    // there, with the same target.
    const char* target = display->_selector.c_str();
    void* self = display.get();
    emscripten_set_touchstart_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(target, self, EM_TRUE, OnMouse);
    // Moves and releases outside the canvas still end a drag.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, OnMouse);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
    emscripten_set_beforeunload_callback(self, OnLeaving);
    return display;
}

WebDisplay::WebDisplay(std::string selector) : _selector(std::move(selector)) {}

WebDisplay::~WebDisplay() {
    // The callbacks go first, so that no event can reach a display that is partly torn down.
    const char* target = _selector.c_str();
    emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_beforeunload_callback(nullptr, nullptr);
    _renderer.reset();  // needs the context
    if (_context > 0) {
        emscripten_webgl_destroy_context(_context);
    }
}

// The canvas's drawing buffer follows its size on the page times the
// device's pixel ratio, so that a phone's screen gets one pixel a pixel.
void WebDisplay::FitCanvas() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(_selector.c_str(), &cssWidth, &cssHeight);
    _pixelRatio = emscripten_get_device_pixel_ratio();
    // Written as a negation so that NaN is caught along with zero and negative ratios.
    if (!(_pixelRatio > 0.0)) {
        _pixelRatio = 1.0;
    }
    // A canvas of 360 by 640 CSS pixels at a ratio of 3 gets a buffer of 1080 by 1920. A canvas
    // without a layout size measures 0, and the lower bound keeps the buffer at 1 pixel.
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * _pixelRatio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * _pixelRatio)));
    // Setting a canvas's size clears it and reallocates its buffer even if the numbers are the
    // same, so this is done only on a real change.
    if (width != _width || height != _height) {
        _width = width;
        _height = height;
        emscripten_set_canvas_element_size(_selector.c_str(), _width, _height);
    }
    Screen::SetSize(Vector2(static_cast<float>(_width), static_cast<float>(_height)));
    double insets[4] = {0, 0, 0, 0};
    ReadSafeInsets(insets);
    const auto px = [&](double css) { return static_cast<float>(css * _pixelRatio); };
    const float top = px(insets[0]), right = px(insets[1]), bottom = px(insets[2]),
                left = px(insets[3]);
    Rect safe;
    // The rectangle's y runs upwards, so its corner is at the left and bottom insets. With a 1080
    // by 1920 buffer, a ratio of 3 and insets of 40 at the top and 20 at the bottom, it starts at
    // (0, 60) and is 1080 by 1740. Insets larger than the canvas give a size of 0, not a negative
    // one.
    safe.min = Vector2(left, bottom);
    safe.size = glm::max(Vector2(static_cast<float>(_width) - left - right,
                                 static_cast<float>(_height) - top - bottom),
                         Vector2(0.0f));
    Screen::SetSafeArea(safe);
}

void WebDisplay::Queue(PointerAction action, float cssX, float cssY, int32_t pointer) {
    if (pointer == 0) {
        // The mouse moves over the page all the time: only a held button drags.
        if (action == PointerAction::Press) {
            _mouseDown = true;
        } else if (!_mouseDown) {
            // This drops releases as well as moves, so a button pressed elsewhere on the page and
            // let go over the canvas does not produce a release without a press.
            return;
        } else if (action == PointerAction::Release) {
            _mouseDown = false;
        }
    }
    _queued.push_back({action, cssX, cssY, pointer});
}

void WebDisplay::PageHidden(bool hidden) {
    // The runtime is known only after the first TakeInput; a page hidden before that still flushes
    // its files below.
    if (_runtime) {
        // Components save on pause; the page then copies the data folder
        // to IndexedDB before the browser may drop it.
        _runtime->SetPaused(hidden);
    }
    if (hidden) {
        WebFiles::Flush();
    }
}

void WebDisplay::TakeInput(Runtime& runtime) {
    // Kept for PageHidden, which browser events call outside the frame and without a runtime at
    // hand; the runtime must therefore outlive the events.
    _runtime = &runtime;
    // The fit comes before the conversion below, which needs the current height and pixel ratio.
    FitCanvas();
    if (!PointerRouter::IsRunning()) {
        // Events from before the router runs are thrown away, so that old presses do not arrive in
        // a burst once it starts.
        _queued.clear();
        return;
    }
    // Page points, y down, become screen pixels, y up, as the interface counts them.
    const auto height = static_cast<float>(_height);
    const auto ratio = static_cast<float>(_pixelRatio);
    for (const Queued& q : _queued) {
        // With a ratio of 3 and a height of 1920, the page point (100, 200) becomes (300, 1320).
        const Vector2 p(q.x * ratio, height - q.y * ratio);
        switch (q.action) {
            case PointerAction::Press:
                PointerRouter::Press(p, q.pointer);
                break;
            case PointerAction::Move:
                PointerRouter::Move(p, q.pointer);
                break;
            case PointerAction::Release:
                PointerRouter::Release(p, q.pointer);
                break;
        }
    }
    _queued.clear();
}

void WebDisplay::Show(Runtime& runtime) {
    _renderer->Render(_width, _height, runtime.GetUi());
    // The count is tested before it goes up, so the log line and the page's notice come once,
    // after the first Render has returned.
    if (_framesShown++ == 0) {
        Log::Message(fmt::format("The page shows its first frame {:.0f} ms after start",
                                 Application::MillisecondsSinceStart()));
        AnnounceFirstFrame();
    }
}

}  // namespace Engine
