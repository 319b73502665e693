#include "engine/platform/web/WebHaptics.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace Engine {

namespace {
// clang-format off
EM_JS(int, CanVibrate, (), {
    return typeof navigator !== 'undefined' && !!navigator.vibrate;
});
// clang-format on
}  // namespace

std::shared_ptr<WebVibration> WebVibration::Open() {
    return CanVibrate() ? std::make_shared<WebVibration>() : nullptr;
}

void WebVibration::Pulse(HapticPulse pulse) {
    // A light impact is a tick, a medium one a short knock.
    emscripten_vibrate(pulse == HapticPulse::Light ? 10 : 25);
}

}  // namespace Engine
