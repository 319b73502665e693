// nav-bake DIR SCENE...: bakes the navigation mesh of each scene's surfaces
// into the files they name, so that the game loads it instead of building
// it at start. Exits 1 when a surface could not be baked, 2 on bad usage.
#include <cstdio>
#include <string>

#include "app/nav-bake/Baking.h"
#include "engine/core/Log.h"
#include "game/RegisterGameTypes.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: nav-bake DIR SCENE...\n");
        return 2;
    }
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::ScopedLogCapture quiet;  // loading hooks may log
    bool ok = true;
    std::string report;
    for (int i = 2; i < argc; ++i) {
        ok = Bramblewick::Tools::BakeScene(argv[1], argv[i], report) && ok;
    }
    std::fputs(report.c_str(), stdout);
    return ok ? 0 : 1;
}
