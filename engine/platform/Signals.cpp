#include "engine/platform/Signals.h"

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace Engine {

namespace {
volatile std::sig_atomic_t g_quitSignal = 0;
volatile std::sig_atomic_t g_background = 0;
// A byte for every signal taken, whichever thread took it (the writer's, the
// sound's): the main thread sleeps on it, so none slips by unseen.
volatile std::sig_atomic_t g_wakeRead = -1, g_wakeWrite = -1;

void Wake() {
    if (g_wakeWrite >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeWrite, &byte, 1);
        errno = saved;
    }
}

extern "C" void OnQuitSignal(int) {
    g_quitSignal = 1;
    Wake();
}
extern "C" void OnBackgroundSignal(int signal) {
    g_background = signal == SIGUSR1 ? 1 : 0;
    Wake();
}

void OpenWakePipe() {
    int ends[2];
    if (g_wakeRead >= 0 || ::pipe(ends) != 0) {
        return;
    }
    for (const int end : ends) {
        ::fcntl(end, F_SETFL, O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    g_wakeRead = ends[0];
    g_wakeWrite = ends[1];
}

// The handler, and the signal let through: a launcher may have started the
// game with it held, and one sent before now then arrives here.
void Install(int signal, void (*handler)(int)) {
    OpenWakePipe();
    struct sigaction action {};
    action.sa_handler = handler;
    // The game's other signals wait while one is taken: a "back" sent right
    // after a "to the background" would otherwise be taken inside it, before
    // it, and leave the game paused for good.
    sigemptyset(&action.sa_mask);
    for (const int other : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) {
        sigaddset(&action.sa_mask, other);
    }
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

// Sleeps until the game is in the background (or not, as `background` asks)
// or asked to quit. A signal that comes between the test and the sleep has
// left its byte, so the sleep ends at once.
void SleepUntil(bool background) {
    while ((g_background != 0) != background && g_quitSignal == 0) {
        pollfd wake{g_wakeRead, POLLIN, 0};
        // Without the pipe (it could not be made), a look every 50 ms.
        ::poll(&wake, g_wakeRead >= 0 ? 1 : 0, g_wakeRead >= 0 ? -1 : 50);
        char taken[64];
        while (g_wakeRead >= 0 && ::read(g_wakeRead, taken, sizeof(taken)) > 0) {
        }
    }
}
}  // namespace

void InstallQuitSignalHandlers() {
    Install(SIGINT, OnQuitSignal);
    Install(SIGTERM, OnQuitSignal);
}

bool QuitSignalReceived() {
    return g_quitSignal != 0;
}

void ClearQuitSignal() {
    g_quitSignal = 0;
}

void InstallBackgroundSignalHandlers() {
    Install(SIGUSR1, OnBackgroundSignal);
    Install(SIGUSR2, OnBackgroundSignal);
}

bool BackgroundSignalReceived() {
    return g_background != 0;
}

bool WaitForForeground() {
    SleepUntil(false);
    return g_quitSignal == 0;
}

bool WaitForBackground() {
    SleepUntil(true);
    return g_background != 0;
}

static_assert(sizeof(sigset_t) <= 128, "a signal mask fits the room kept for it");

SignalsHeldForNewThreads::SignalsHeldForNewThreads() {
    sigset_t game;
    sigemptyset(&game);
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) {
        sigaddset(&game, signal);
    }
    pthread_sigmask(SIG_BLOCK, &game, reinterpret_cast<sigset_t*>(_before));
}

SignalsHeldForNewThreads::~SignalsHeldForNewThreads() {
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(_before), nullptr);
}

}  // namespace Engine
