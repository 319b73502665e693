/*
 * Moves file writes off the caller's thread. Write queues a path and its text under the mutex, Run
 * takes the entries from the front and saves each with the lock released, and the result waits as
 * an outcome until TakeOutcomes collects it. One condition variable serves both directions: it
 * wakes Run for new work or stopping, and Finish when the queue may have drained. In the browser
 * build Write saves at once, so the queue stays empty.
 */
#include "engine/platform/FileWriter.h"

#include "engine/platform/Signals.h"

#include <exception>

#include "engine/platform/FileSystem.h"

namespace Engine {

namespace {
// Turns exceptions into an outcome, since one escaping Run would end the program.
WriteOutcome WriteNow(const std::string& path, const std::string& text) {
    WriteOutcome outcome{path, {}, {}, {}};
    try {
        WriteAllTextAtomic(path, text);
    } catch (const FileFailure& e) {
        outcome = {path, e.what(), e.Path(), e.Reason()};
    } catch (const std::exception& e) {
        outcome = {path, e.what(), path, e.what()};
    }
    return outcome;
}
}  // namespace

FileWriter::~FileWriter() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void FileWriter::Write(std::string path, std::string text) {
#ifdef __EMSCRIPTEN__
    _outcomes.push_back(WriteNow(path, text));
#else
    {
        std::lock_guard lock(_mutex);
        bool replaced = false;
        for (auto& waiting : _waiting) {
            if (waiting.first == path) {
                // The newer text keeps the old entry's place in the queue.
                waiting.second = std::move(text);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            _waiting.emplace_back(std::move(path), std::move(text));
        }
        if (!_thread.joinable()) {
            const SignalsHeldForNewThreads held;  // the writer never takes them
            _thread = std::thread(&FileWriter::Run, this);
        }
    }
    _changed.notify_all();
#endif
}

void FileWriter::Finish() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _waiting.empty() && !_writing; });
}

std::vector<WriteOutcome> FileWriter::TakeOutcomes() {
    std::lock_guard lock(_mutex);
    return std::exchange(_outcomes, {});
}

void FileWriter::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || !_waiting.empty(); });
        if (_waiting.empty()) {
            return;  // stopping, and nothing is left to write
        }
        auto [path, text] = std::move(_waiting.front());
        _waiting.erase(_waiting.begin());
        // The entry has already left the queue, so this flag is what keeps Finish waiting while
        // the lock is released.
        _writing = true;
        lock.unlock();
        WriteOutcome outcome = WriteNow(path, text);
        lock.lock();
        _writing = false;
        _outcomes.push_back(std::move(outcome));
        _changed.notify_all();
    }
}

}  // namespace Engine
