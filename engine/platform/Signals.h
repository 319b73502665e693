#pragma once

namespace Engine {

// SIGINT and SIGTERM ask the frame loop to quit, as closing the window does.
void InstallQuitSignalHandlers();
bool QuitSignalReceived();
void ClearQuitSignal();

}  // namespace Engine
