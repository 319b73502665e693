#include "engine/platform/web/WebFiles.h"

#include <emscripten/emscripten.h>

#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"

namespace Engine {

namespace {

// The page's side (web/shell/pre.js) keeps one copy running at a time.
// clang-format off
EM_JS(void, FlushDataFolder, (), {
    if (Module.flushDataFolder) Module.flushDataFolder();
});
// clang-format on

void AfterWrite(const std::string& /*path*/) {
    FlushDataFolder();
}

}  // namespace

void WebFiles::Use(const std::string& folder) {
    Application::SetDataFolder(folder);
    Application::SetDataInPageStorage(true);
    SetFileWrittenHook(&AfterWrite);
}

void WebFiles::Flush() {
    FlushDataFolder();
}

}  // namespace Engine
