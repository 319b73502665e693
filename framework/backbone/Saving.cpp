/*
 * Copies a profile object's Id and payload into a record and back, collects load problems, and
 * guards the save file's location and size. Problems go to the innermost living report, found
 * through one shared pointer, or to the log when there is none.
 */
#include "framework/backbone/Saving.h"

#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/platform/Application.h"

namespace Zembrin::Tessel::BackBone::ContentBase {

void SaveableState::Copy(const Saveable& saveable) {
    id = saveable.GetId();
    payload = saveable.GetPayload();
}

Saveable& SaveableState::Paste(Saveable& saveable, ContentTable* caretaker) const {
    if (saveable.GetId() != id) {
        throw Engine::OperationCancelled("Ids mismatch");
    }
    // SetPayload may take texts off the queue, so it gets a copy and this state can be pasted
    // again.
    SerializableQueue<std::string> texts = payload;
    saveable.SetPayload(texts, caretaker);
    return saveable;
}

}  // namespace Zembrin::Tessel::BackBone::ContentBase

namespace Zembrin::Tessel::Backbone {

namespace {
LoadReport* g_report = nullptr;
}

LoadReport::LoadReport() : _previous(g_report) {
    g_report = this;
}

LoadReport::~LoadReport() {
    // Reports must end in the reverse order of their creation, or this restores the wrong one.
    g_report = _previous;
}

void LoadReport::Add(Engine::LogLevel level, std::string text) {
    if (g_report) {
        g_report->_problems.push_back({level, std::move(text)});
    } else {
        Engine::Log::Write(level, text, nullptr);
    }
}

}  // namespace Zembrin::Tessel::Backbone

namespace Zembrin::Tessel {

std::string StateSaver::MainLocalStatePath() {
    return Engine::Application::DataFolder() + "/main.save";
}

bool StateSaver::MainLocalStateExists() {
    return LocalStateExists(MainLocalStatePath());
}

bool StateSaver::LocalStateExists(const std::string& path) {
    return Engine::FileExists(path);
}

void StateSaver::RequireSaneSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Exactly 8388608 bytes still passes. If the size cannot be read, nothing is thrown here.
    if (!ec && size > MaxStateBytes) {
        throw Engine::BadFormat(
            fmt::format("{}: {} bytes, more than a save may hold ({} bytes): it is not read", path,
                        size, MaxStateBytes));
    }
}

}  // namespace Zembrin::Tessel
