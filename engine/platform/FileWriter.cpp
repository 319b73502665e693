#include "engine/platform/FileWriter.h"

#include <exception>

#include "engine/platform/FileSystem.h"

namespace Engine {

namespace {
void WriteNow(const std::string& path, const std::string& text,
              std::vector<std::string>& failures) {
    try {
        WriteAllTextAtomic(path, text);
    } catch (const std::exception& e) {
        failures.emplace_back(e.what());
    }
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
    WriteNow(path, text, _failures);
#else
    {
        std::lock_guard lock(_mutex);
        bool replaced = false;
        for (auto& waiting : _waiting) {
            if (waiting.first == path) {
                waiting.second = std::move(text);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            _waiting.emplace_back(std::move(path), std::move(text));
        }
        if (!_thread.joinable()) {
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

std::vector<std::string> FileWriter::TakeFailures() {
    std::lock_guard lock(_mutex);
    return std::exchange(_failures, {});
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
        _writing = true;
        lock.unlock();
        std::vector<std::string> failures;
        WriteNow(path, text, failures);
        lock.lock();
        _writing = false;
        for (auto& failure : failures) {
            _failures.push_back(std::move(failure));
        }
        _changed.notify_all();
    }
}

}  // namespace Engine
