#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Exceptions.h"

namespace Engine {

namespace {

using SinkVector = std::vector<std::shared_ptr<ILogSink>>;

// Copied when it changes, never while writing: a write holds the list it
// began with for the price of one reference.
std::shared_ptr<const SinkVector>& SinkList() {
    static std::shared_ptr<const SinkVector> sinks =
        std::make_shared<const SinkVector>(SinkVector{std::make_shared<ConsoleLogSink>()});
    return sinks;
}

// One line in pieces, so that writing it needs no string of its own.
void WriteLine(std::FILE* out, const LogEntry& entry) {
    if (entry.level != LogLevel::Message) {
        std::fputc('[', out);
        std::fputs(LogLevelName(entry.level), out);
        std::fputs("] ", out);
    }
    std::fwrite(entry.text.data(), 1, entry.text.size(), out);
    if (!entry.contextName.empty()) {
        std::fputs(" (", out);
        std::fwrite(entry.contextName.data(), 1, entry.contextName.size(), out);
        std::fputc(')', out);
    }
    if (entry.place.file) {
        std::fprintf(out, " at %s:%d", entry.place.file, entry.place.line);
    }
    std::fputc('\n', out);
    std::fflush(out);
}

// A place the compiler was handed relative to the build folder
// ("../../engine/..."), as a shared compiler cache may keep it from an
// earlier build whatever the build's maps say, read from the project's root.
CodePlace FromTheRoot(CodePlace place) {
    if (place.file) {
        while (place.file[0] == '.' &&
               (place.file[1] == '/' || (place.file[1] == '.' && place.file[2] == '/'))) {
            place.file += place.file[1] == '/' ? 2 : 3;
        }
    }
    return place;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Message:
            return "message";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "unknown";
}

void ConsoleLogSink::Write(const LogEntry& entry) {
    WriteLine(entry.level == LogLevel::Message ? stdout : stderr, entry);
}

FileLogSink::FileLogSink(const std::string& path) : _file(std::fopen(path.c_str(), "a")) {
    if (!_file) {
        throw Engine::Exception("Unable to open the log file \"" + path + "\"");
    }
}

FileLogSink::~FileLogSink() {
    if (_file) {
        std::fclose(_file);
    }
}

void FileLogSink::Write(const LogEntry& entry) {
    WriteLine(_file, entry);
}

size_t MemoryLogSink::Count(LogLevel level) const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                             [&](const LogEntry& e) { return e.level == level; }));
}

size_t MemoryLogSink::Count(LogLevel level, std::string_view text) const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
            return e.level == level && e.text.find(text) != std::string::npos;
        }));
}

bool MemoryLogSink::Contains(LogLevel level, std::string_view text) const {
    return Count(level, text) > 0;
}

void Log::Write(LogLevel level, std::string_view text, const ILogContext* context,
                CodePlace place) {
    // The outermost write reuses one entry, whose texts keep their size: a
    // line costs nothing once one as long has been written. A sink that
    // logs while writing gets an entry of its own.
    static LogEntry reused;
    static int depth = 0;
    LogEntry fresh;
    LogEntry& entry = depth == 0 ? reused : fresh;
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } nested;
    entry.level = level;
    entry.text.assign(text);
    entry.context = context;
    entry.place = level == LogLevel::Message ? CodePlace{nullptr, 0} : FromTheRoot(place);
    entry.contextName.clear();
    if (context) {
        entry.contextName = context->LogContextName();
    }
    // A sink may add or remove sinks while writing; write to the list as it was.
    const std::shared_ptr<const SinkVector> sinks = SinkList();
    for (const auto& sink : *sinks) {
        sink->Write(entry);
    }
}

void Log::Message(std::string_view text, const ILogContext* context) {
    Write(LogLevel::Message, text, context);
}

void Log::Warning(std::string_view text, const ILogContext* context, CodePlace place) {
    Write(LogLevel::Warning, text, context, place);
}

void Log::Error(std::string_view text, const ILogContext* context, CodePlace place) {
    Write(LogLevel::Error, text, context, place);
}

void Log::Exception(const std::exception& exception, const ILogContext* context, CodePlace place) {
    Write(LogLevel::Exception, ExceptionText(exception), context, place);
}

void Log::AddSink(std::shared_ptr<ILogSink> sink) {
    SinkVector sinks = *SinkList();
    sinks.push_back(std::move(sink));
    SetSinks(std::move(sinks));
}

void Log::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    SinkVector sinks = *SinkList();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    SetSinks(std::move(sinks));
}

std::vector<std::shared_ptr<ILogSink>> Log::Sinks() {
    return *SinkList();
}

void Log::SetSinks(std::vector<std::shared_ptr<ILogSink>> sinks) {
    SinkList() = std::make_shared<const SinkVector>(std::move(sinks));
}

ScopedLogCapture::ScopedLogCapture()
    : _sink(std::make_shared<MemoryLogSink>()), _previous(Log::Sinks()) {
    Log::SetSinks({_sink});
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::SetSinks(std::move(_previous));
}

}  // namespace Engine
