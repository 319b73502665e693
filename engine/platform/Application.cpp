/*
 * Keeps a few process-wide facts in statics that the rest of the program sets and reads: where
 * data is saved, how the application runs, and what went wrong. The data folder falls back to a
 * default when it is read before being set. The two failure slots differ: the start-up one holds
 * on to its first reason until cleared, the save one follows the latest result.
 */
#include "engine/platform/Application.h"

#include <chrono>
#include <filesystem>

#include "engine/core/Exceptions.h"
#include "engine/platform/Paths.h"

namespace Engine {

namespace {
// Built on first call, so it can be used even while other files' statics are being initialised.
std::string& DataPath() {
    static std::string path;
    return path;
}
bool g_headless = true;
bool g_inPageStorage = false;
std::optional<std::string>& FailureReason() {
    static std::optional<std::string> reason;
    return reason;
}
std::optional<std::string>& SaveFailureReason() {
    static std::optional<std::string> failure;
    return failure;
}
}  // namespace

const std::string& Application::DataFolder() {
    // The default folder is created on this first read, so even a getter call may throw.
    if (DataPath().empty()) {
        SetDataFolder(DefaultDataFolder("bramblewick"));
    }
    return DataPath();
}

void Application::SetDataFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        throw Exception("Unable to create the data folder \"" + path + "\": " + ec.message());
    }
    // Stored only once the folder exists; after a throw the earlier path still holds.
    DataPath() = path;
}

double Application::MillisecondsSinceStart() {
    // Initialised before the subtraction below, so the first call returns about zero.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool Application::IsHeadless() {
    return g_headless;
}
void Application::SetHeadless(bool headless) {
    g_headless = headless;
}

bool Application::DataInPageStorage() {
    return g_inPageStorage;
}
void Application::SetDataInPageStorage(bool inPageStorage) {
    g_inPageStorage = inPageStorage;
}

void Application::Fail(std::string reason) {
    if (!FailureReason()) {
        FailureReason() = std::move(reason);
    }
}

const std::optional<std::string>& Application::Failure() {
    return FailureReason();
}

void Application::ClearFailure() {
    FailureReason().reset();
}

void Application::SetSaveFailure(std::optional<std::string> failure) {
    SaveFailureReason() = std::move(failure);
}

const std::optional<std::string>& Application::SaveFailure() {
    return SaveFailureReason();
}

}  // namespace Engine
