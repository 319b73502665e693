#pragma once

#include <string>
#include <utility>

#include "engine/core/Exceptions.h"

namespace Engine {

// A file that could not be read, written or removed. what() names the file
// and the reason; both are kept apart too, for telling a person.
class FileFailure : public Exception {
public:
    FileFailure(const std::string& what, std::string path, std::string reason)
        : Exception(what + " \"" + path + "\": " + reason),
          _path(std::move(path)),
          _reason(std::move(reason)) {}
    const std::string& Path() const noexcept { return _path; }
    const std::string& Reason() const noexcept { return _reason; }

private:
    std::string _path;
    std::string _reason;
};

bool FileExists(const std::string& path);
// When the file was last written (nanoseconds of the system's clock) and
// its size; false when there is no such file. Asks the system once and
// allocates nothing, so a watch may ask it every frame.
bool FileTimeAndSize(const std::string& path, int64_t& time, int64_t& size);
// The whole file; throws Engine::Exception naming the path and the reason.
std::string ReadAllText(const std::string& path);
// Writes to a temporary file beside `path`, flushes it to disk, then renames
// it over `path`: a crash leaves either the old file or the new one, never
// a part. Throws FileFailure naming the file and the reason.
void WriteAllTextAtomic(const std::string& path, const std::string& text);
// The temporary file beside `path` that WriteAllTextAtomic writes first.
std::string TemporaryFor(const std::string& path);
// Removes the temporary file that a WriteAllTextAtomic of `path` cut short
// (by a kill) left beside it; true when there was one. A folder of that
// name, or a file that cannot be removed, blocks every later write: it is
// left as it is and FileFailure names it and the reason.
bool RemoveUnfinishedWrite(const std::string& path);
// Appends `text` to `path` (made if missing) whole or not at all: a write cut
// short (a full disk, a size limit) is undone before the failure is thrown,
// so a file of lines never ends in half a line. Not flushed to disk, so it
// is cheap enough for a frame. Throws Engine::Exception naming the path.
void AppendWhole(const std::string& path, const std::string& text);
// Copies `path` to a free name "<path><suffix>", "<path><suffix>.1", ...
// whole or not at all, and returns the name used; `path` stays where it is
// until something replaces it. Throws Engine::Exception on failure.
std::string CopyAside(const std::string& path, const std::string& suffix);

// Called with each file that WriteAllTextAtomic or CopyAside has written: a
// platform whose files live in memory until it copies them to lasting
// storage (the browser's) copies them then. Null for none. It runs on the
// thread that wrote the file (a FileWriter's own, where there are threads).
using FileWrittenHook = void (*)(const std::string& path);
void SetFileWrittenHook(FileWrittenHook hook);

}  // namespace Engine
