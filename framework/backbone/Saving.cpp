/*
 * Moves saved entries on and off profile objects, collects what went wrong meanwhile, and guards
 * the save file's path and size. Problems go to the innermost living LoadReport, or straight to
 * the log when there is none. ApplyNestedEntry relies on that nesting to add the place to an inner
 * object's problems before passing them outwards.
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
    // Checked before anything is applied, so a mismatch leaves the object untouched.
    if (saveable.GetId() != id) {
        throw Engine::OperationCancelled("Ids mismatch");
    }
    // SetPayload takes texts off the queue it is given, so it gets a copy and this const entry
    // stays whole.
    SerializableQueue<std::string> texts = payload;
    saveable.SetPayload(texts, caretaker);
    return saveable;
}

}  // namespace Zembrin::Tessel::BackBone::ContentBase

namespace Zembrin::Tessel::Backbone {

namespace {
// Top of a stack linked through _previous; reports must end in the reverse order of their
// creation.
LoadReport* g_report = nullptr;
}

LoadReport::LoadReport() : _previous(g_report) {
    g_report = this;
}

LoadReport::~LoadReport() {
    g_report = _previous;
}

void LoadReport::Add(Engine::LogLevel level, std::string text) {
    Add(LoadProblem{level, std::move(text), true});
}

void LoadReport::Note(std::string text) {
    Add(LoadProblem{Engine::LogLevel::Warning, std::move(text), false});
}

void LoadReport::Add(LoadProblem problem) {
    if (g_report) {
        g_report->_problems.push_back(std::move(problem));
    } else {
        Engine::Log::Write(problem.level, problem.text, nullptr);
    }
}

void ApplyNestedEntry(BackBone::ContentBase::Saveable& object,
                      const BackBone::ContentBase::SaveableState& entry, ContentTable* caretaker,
                      const std::string& place, std::string_view onFailure) {
    std::vector<LoadProblem> problems;
    std::string failure;
    {
        // The inner report must end before the problems are added again, or they would land in it
        // and vanish with it.
        LoadReport report;
        try {
            object.SetState(entry, caretaker);
        } catch (const std::exception& e) {
            failure = Engine::ExceptionText(e);
        }
        problems = report.Problems();
    }
    for (auto& problem : problems) {
        // A place of "the buildings: at $.HomeState" becomes "the buildings: at
        // $.HomeState.payload._items[0]: " before the text.
        problem.text = place + ".payload._items[0]: " + problem.text;
        LoadReport::Add(std::move(problem));
    }
    if (!failure.empty()) {
        LoadReport::Add(Engine::LogLevel::Error,
                        fmt::format("{}: {}; {}", place, failure, onFailure));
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
    // The limit itself is allowed: 8388608 bytes pass, 8388609 throw. If the size cannot be had,
    // nothing is thrown here.
    if (!ec && size > MaxStateBytes) {
        throw Engine::BadFormat(
            fmt::format("{}: {} bytes, more than a save may hold ({} bytes): it is not read", path,
                        size, MaxStateBytes));
    }
}

}  // namespace Zembrin::Tessel
