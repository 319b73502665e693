#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel : int32_t { Message = 0, Warning = 1, Error = 2, Exception = 3 };

const char* LogLevelName(LogLevel level);

// Anything that can stand as the context of a log entry (scene objects,
// assets). The entry keeps the name as it was when it was written.
class ILogContext {
public:
    virtual ~ILogContext() = default;
    virtual std::string LogContextName() const = 0;
};

// Where in our code an entry was written: the compilers fill it in at the
// caller, so a warning or an error leads to its line. File names are from
// the project's root (the build maps them, and the log drops the "../"
// of one that a compiler cache kept from the build folder).
struct CodePlace {
    const char* file = nullptr;
    int line = 0;
    CodePlace(const char* file = __builtin_FILE(), int line = __builtin_LINE())  // NOLINT
        : file(file), line(line) {}
};

struct LogEntry {
    LogLevel level = LogLevel::Message;
    std::string text;
    std::string contextName;               // empty when there is no context
    const ILogContext* context = nullptr;  // may dangle later: compare, never dereference
    CodePlace place{nullptr, 0};           // set for warnings, errors and exceptions
};

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Writes messages to stdout, everything else to stderr.
class ConsoleLogSink final : public ILogSink {
public:
    void Write(const LogEntry& entry) override;
};

// Appends one line per entry to a file, flushed per entry so a crash keeps it.
class FileLogSink final : public ILogSink {
public:
    explicit FileLogSink(const std::string& path);  // throws Engine::Exception naming the path
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    void Write(const LogEntry& entry) override;

private:
    std::FILE* _file = nullptr;
};

// Keeps every entry in memory; tests read it.
class MemoryLogSink final : public ILogSink {
public:
    void Write(const LogEntry& entry) override { _entries.push_back(entry); }
    const std::vector<LogEntry>& Entries() const { return _entries; }
    void Clear() { _entries.clear(); }
    size_t Count(LogLevel level) const;
    // How many entries of this level contain the text.
    size_t Count(LogLevel level, std::string_view text) const;
    // Whether an entry of this level contains the text.
    bool Contains(LogLevel level, std::string_view text) const;

private:
    std::vector<LogEntry> _entries;
};

// The engine's log. One for the process; sinks are added and removed at will.
class Log {
public:
    static void Message(std::string_view text, const ILogContext* context = nullptr);
    static void Warning(std::string_view text, const ILogContext* context = nullptr,
                        CodePlace place = {});
    static void Error(std::string_view text, const ILogContext* context = nullptr,
                      CodePlace place = {});
    static void Exception(const std::exception& exception, const ILogContext* context = nullptr,
                          CodePlace place = {});
    static void Write(LogLevel level, std::string_view text, const ILogContext* context,
                      CodePlace place = {});

    static void AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(const std::shared_ptr<ILogSink>& sink);
    static std::vector<std::shared_ptr<ILogSink>> Sinks();
    static void SetSinks(std::vector<std::shared_ptr<ILogSink>> sinks);
};

// Routes the log into a memory sink for as long as it lives, then puts the
// previous sinks back. The usual way for a test to read the log.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    MemoryLogSink& Sink() { return *_sink; }
    const std::vector<LogEntry>& Entries() const { return _sink->Entries(); }

private:
    std::shared_ptr<MemoryLogSink> _sink;
    std::vector<std::shared_ptr<ILogSink>> _previous;
};

}  // namespace Engine
