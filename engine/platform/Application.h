#pragma once

#include <optional>
#include <string>

namespace Engine {

// What the application knows of its place on the device.
class Application {
public:
    // The per-user folder for saved data. Set once at start (the command
    // line may override the default); tests point it at a folder of their own.
    static const std::string& DataFolder();
    // Sets the folder and creates it; throws Engine::Exception when it cannot.
    static void SetDataFolder(const std::string& path);

    // Since the process started (the first use of the clock counts, so the
    // game touches it at the top of main).
    static double MillisecondsSinceStart();

    static bool IsHeadless();
    static void SetHeadless(bool headless);

    // Whether the data folder lives in the web page's storage rather than in
    // a folder a person can open (the browser build says so at start).
    static bool DataInPageStorage();
    static void SetDataInPageStorage(bool inPageStorage);

    // Something the game cannot go on without has failed (start-up stopped):
    // the reason, for the executable to print or show before it exits
    // non-zero. The first reason is kept.
    static void Fail(std::string reason);
    static const std::optional<std::string>& Failure();
    static void ClearFailure();

    // Why the player's progress is not on disk: the last save's failure,
    // none once a save has gone through. The executable exits non-zero when
    // its last save failed.
    static void SetSaveFailure(std::optional<std::string> failure);
    static const std::optional<std::string>& SaveFailure();
};

}  // namespace Engine
