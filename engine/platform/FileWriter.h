#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {

// How one write handed to a FileWriter ended.
struct WriteOutcome {
    std::string path;     // the file it was to write
    std::string failure;  // naming the file that failed and the reason; empty when written
    std::string failedFile, reason;  // the same, apart, for telling a person

    bool Written() const { return failure.empty(); }
};

// Writes files whole (WriteAllTextAtomic: a temporary file, synced, renamed
// over the old one, the folder synced) on a thread of its own, so that the
// caller never waits for the disk. A write handed over while an earlier one
// for the same file still waits replaces it, and one under way finishes
// first: the file always ends with the last text handed over. In the
// browser, which runs no threads here, each write is done at once.
class FileWriter {
public:
    FileWriter() = default;
    // Writes what waits, then ends the thread.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void Write(std::string path, std::string text);
    // Returns once everything handed over so far is written (or has failed).
    void Finish();
    // How the writes ended since the last call, in the order they ended.
    std::vector<WriteOutcome> TakeOutcomes();

private:
    void Run();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::pair<std::string, std::string>> _waiting;  // path, text
    std::vector<WriteOutcome> _outcomes;
    bool _writing = false;
    bool _stopping = false;
    std::thread _thread;  // started with the first write
};

}  // namespace Engine
