#pragma once

namespace Engine {

// The handlers only set flags that the frame loop reads, so they are safe
// to install before anything else exists: a signal that comes before the
// first frame takes effect at it. Installing lets the signals through, should
// whoever started the game have held them.

// SIGINT and SIGTERM ask the frame loop to quit, as closing the window does.
void InstallQuitSignalHandlers();
bool QuitSignalReceived();
void ClearQuitSignal();

// SIGUSR1 sends the game to the background, as a phone does with an app it
// is about to stop; SIGUSR2 brings it back.
void InstallBackgroundSignalHandlers();
bool BackgroundSignalReceived();
// Sleeps until the game is brought back or asked to quit; true when brought back.
bool WaitForForeground();
// Sleeps until the game is sent to the background or asked to quit; true
// when sent to the background.
bool WaitForBackground();

// While one lives, the calling thread holds the game's signals back, so that
// the threads it starts meanwhile (the save writer, sound, the display's
// drivers) inherit them held and only the main thread ever takes them: a
// "to the background" and a "back" sent one after the other, taken on two
// threads, could otherwise land in either order and leave the game paused.
class SignalsHeldForNewThreads {
public:
    SignalsHeldForNewThreads();
    ~SignalsHeldForNewThreads();
    SignalsHeldForNewThreads(const SignalsHeldForNewThreads&) = delete;
    SignalsHeldForNewThreads& operator=(const SignalsHeldForNewThreads&) = delete;

private:
    unsigned char _before[128];  // the thread's mask before, as the system keeps it
};

}  // namespace Engine
