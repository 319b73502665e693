#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Exceptions.h"

namespace Engine {

namespace {

std::vector<std::shared_ptr<ILogSink>>& SinkList() {
    static std::vector<std::shared_ptr<ILogSink>> sinks{std::make_shared<ConsoleLogSink>()};
    return sinks;
}

std::string FormatLine(const LogEntry& entry) {
    std::string line;
    if (entry.level != LogLevel::Message) {
        line += '[';
        line += LogLevelName(entry.level);
        line += "] ";
    }
    line += entry.text;
    if (!entry.contextName.empty()) {
        line += " (";
        line += entry.contextName;
        line += ')';
    }
    return line;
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
    std::FILE* out = entry.level == LogLevel::Message ? stdout : stderr;
    std::string line = FormatLine(entry);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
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
    std::string line = FormatLine(entry);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), _file);
    std::fflush(_file);
}

size_t MemoryLogSink::Count(LogLevel level) const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                             [&](const LogEntry& e) { return e.level == level; }));
}

bool MemoryLogSink::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

void Log::Write(LogLevel level, std::string_view text, const ILogContext* context) {
    LogEntry entry;
    entry.level = level;
    entry.text = std::string(text);
    entry.context = context;
    if (context) {
        entry.contextName = context->LogContextName();
    }
    // A sink may add or remove sinks while writing; write to the list as it was.
    auto sinks = SinkList();
    for (auto& sink : sinks) {
        sink->Write(entry);
    }
}

void Log::Message(std::string_view text, const ILogContext* context) {
    Write(LogLevel::Message, text, context);
}

void Log::Warning(std::string_view text, const ILogContext* context) {
    Write(LogLevel::Warning, text, context);
}

void Log::Error(std::string_view text, const ILogContext* context) {
    Write(LogLevel::Error, text, context);
}

void Log::Exception(const std::exception& exception, const ILogContext* context) {
    Write(LogLevel::Exception, ExceptionText(exception), context);
}

void Log::AddSink(std::shared_ptr<ILogSink> sink) {
    SinkList().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    auto& sinks = SinkList();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

std::vector<std::shared_ptr<ILogSink>> Log::Sinks() {
    return SinkList();
}

void Log::SetSinks(std::vector<std::shared_ptr<ILogSink>> sinks) {
    SinkList() = std::move(sinks);
}

ScopedLogCapture::ScopedLogCapture()
    : _sink(std::make_shared<MemoryLogSink>()), _previous(Log::Sinks()) {
    Log::SetSinks({_sink});
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::SetSinks(std::move(_previous));
}

}  // namespace Engine
