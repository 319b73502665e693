#include "engine/platform/Signals.h"

#include <csignal>

#include <signal.h>

namespace Engine {

namespace {
volatile std::sig_atomic_t g_quitSignal = 0;
volatile std::sig_atomic_t g_background = 0;

extern "C" void OnQuitSignal(int) {
    g_quitSignal = 1;
}
extern "C" void OnBackgroundSignal(int signal) {
    g_background = signal == SIGUSR1 ? 1 : 0;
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

void InstallBackgroundSignalHandlers() {
    std::signal(SIGUSR1, OnBackgroundSignal);
    std::signal(SIGUSR2, OnBackgroundSignal);
}

bool BackgroundSignalReceived() {
    return g_background != 0;
}

namespace {
// Sleeps until the game is in the background (or not, as `background` asks)
// or asked to quit. The signals are blocked between the test and the wait,
// so that one arriving in between is not missed.
void SleepUntil(bool background) {
    sigset_t wake, previous;
    sigemptyset(&wake);
    sigaddset(&wake, background ? SIGUSR1 : SIGUSR2);
    sigaddset(&wake, SIGINT);
    sigaddset(&wake, SIGTERM);
    sigprocmask(SIG_BLOCK, &wake, &previous);
    while ((g_background != 0) != background && g_quitSignal == 0) {
        sigsuspend(&previous);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
}  // namespace

bool WaitForForeground() {
    SleepUntil(false);
    return g_quitSignal == 0;
}

bool WaitForBackground() {
    SleepUntil(true);
    return g_background != 0;
}

}  // namespace Engine
