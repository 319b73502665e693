/*
 * Turns signals into two flags that the frame loop can poll. The handlers do nothing but store to
 * a volatile sig_atomic_t, which the language permits inside a handler, and WaitForForeground
 * sleeps until those same flags change.
 */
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
    // Both user signals share this handler, so the signal number decides the flag.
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

bool WaitForForeground() {
    // The signals are blocked between the test and the wait, so that one
    // arriving in between is not missed.
    sigset_t wake, previous;
    sigemptyset(&wake);
    sigaddset(&wake, SIGUSR2);
    sigaddset(&wake, SIGINT);
    sigaddset(&wake, SIGTERM);
    sigprocmask(SIG_BLOCK, &wake, &previous);
    while (g_background != 0 && g_quitSignal == 0) {
        // sigsuspend swaps in the old mask and sleeps as one step, so a signal held back meanwhile
        // is delivered at once. Other signals can end the sleep too, hence the loop.
        sigsuspend(&previous);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return g_quitSignal == 0;
}

}  // namespace Engine
