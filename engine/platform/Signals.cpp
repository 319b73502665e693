#include "engine/platform/Signals.h"

#include <csignal>

namespace Engine {

namespace {
volatile std::sig_atomic_t g_quitSignal = 0;

extern "C" void OnQuitSignal(int) {
    g_quitSignal = 1;
}
}  // namespace

void InstallQuitSignalHandlers() {
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
}

bool QuitSignalReceived() {
    return g_quitSignal != 0;
}

void ClearQuitSignal() {
    g_quitSignal = 0;
}

}  // namespace Engine
