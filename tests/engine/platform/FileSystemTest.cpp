/*
 * Runs the engine's file functions on a real scratch folder and checks what is left on disk: whole
 * files, no stray temporaries, and errors that name the file. Failures are brought about by the
 * system itself, through a folder standing where a temporary file must go or through a lowered
 * file size limit. Many checks rest on the temporary being named as the target path plus ".tmp".
 * The written hook and the queued writer are tested in the same way, by comparing what they report
 * with what the disk holds.
 */
#include "engine/platform/FileSystem.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileWriter.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = Testing::ScratchFolder("fs");
        // A run that was cut short never reached TearDown(), so its leftovers are removed before
        // the folder is made anew.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    fs::path folder;
};

TEST_F(FileSystemTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::string path = Path("main.save");
    Engine::WriteAllTextAtomic(path, "a long first version of the file");
    // Shorter than the first text on purpose: written over the old bytes in place, it would leave
    // the old tail behind.
    Engine::WriteAllTextAtomic(path, "short");
    EXPECT_EQ(Engine::ReadAllText(path), "short");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // Counting the entries also catches a temporary left under some other name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileSystemTest, AFailedWriteKeepsTheOldFileAndNamesThePath) {
    const std::string path = Path("main.save");
    Engine::WriteAllTextAtomic(path, "good");
    // A folder where the temporary file would go: the write cannot start.
    fs::create_directories(path + ".tmp");
    try {
        Engine::WriteAllTextAtomic(path, "new");
        // Returns from the test at once, so the checks after the handler run only if the write
        // threw.
        FAIL();
    } catch (const Engine::Exception& e) {
        // The message names the temporary, since that is the file that could not be written.
        EXPECT_NE(std::string(e.what()).find("main.save.tmp"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Engine::ReadAllText(path), "good");
}

TEST_F(FileSystemTest, ReadingAMissingFileNamesIt) {
    try {
        Engine::ReadAllText(Path("nothing.json"));
        FAIL();
    } catch (const Engine::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("nothing.json"), std::string::npos);
    }
    EXPECT_FALSE(Engine::FileExists(Path("nothing.json")));
}

// A file size limit just past the file's end, for as long as it lives: the
// next write goes in only in part, as on a disk that fills up.
class SizeLimit {
public:
    // The limit holds for the whole process, so other writes made while this object lives are
    // bound by it too.
    explicit SizeLimit(rlim_t bytes) {
        // Set before the limit is lowered, because the signal's default action ends the process.
        _signal = ::signal(SIGXFSZ, SIG_IGN);  // a refused write fails instead
        ::getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limit = _old;
        // Only the soft limit changes. A process may raise that again up to its hard limit without
        // special rights, which the destructor relies on.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first and the handler second, so the low limit is never in force with
    // the default action.
    ~SizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        ::signal(SIGXFSZ, _signal);
    }

private:
    rlimit _old{};
    void (*_signal)(int) = nullptr;
};

TEST_F(FileSystemTest, AnAppendGoesInWholeOrNotAtAll) {
    const std::string path = Path("queue.jsonl");
    Engine::AppendWhole(path, "{\"a\":1}\n");
    Engine::AppendWhole(path, "{\"b\":2}\n");
    const std::string before = Engine::ReadAllText(path);
    EXPECT_EQ(before, "{\"a\":1}\n{\"b\":2}\n");
    std::string message;
    {
        // The file holds two lines of 8 bytes, 16 in all, so the limit is 20 and only 4 of the
        // next 8 bytes fit. The inner block lifts the limit before the file is read and appended
        // to again.
        SizeLimit limit(before.size() + 4);
        try {
            Engine::AppendWhole(path, "{\"c\":3}\n");
        } catch (const Engine::Exception& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find("queue.jsonl"), std::string::npos) << message;
    EXPECT_EQ(Engine::ReadAllText(path), before);  // no half line
    // The same line goes in once there is room, directly after the old content, so the failed try
    // left nothing in between.
    Engine::AppendWhole(path, "{\"c\":3}\n");
    EXPECT_EQ(Engine::ReadAllText(path), before + "{\"c\":3}\n");
}

TEST_F(FileSystemTest, CopyAsideFindsAFreeNameAndLeavesTheFile) {
    const std::string path = Path("main.save");
    Engine::WriteAllTextAtomic(path, "one");
    EXPECT_EQ(Engine::CopyAside(path, ".unreadable"), path + ".unreadable");
    Engine::WriteAllTextAtomic(path, "two");
    // The first name is taken by the earlier copy, which must keep its "one", so a number is
    // added.
    EXPECT_EQ(Engine::CopyAside(path, ".unreadable"), path + ".unreadable.1");
    EXPECT_EQ(Engine::ReadAllText(path + ".unreadable"), "one");
    EXPECT_EQ(Engine::ReadAllText(path + ".unreadable.1"), "two");
    EXPECT_EQ(Engine::ReadAllText(path), "two");
    EXPECT_FALSE(Engine::FileExists(path + ".unreadable.1.tmp"));
    EXPECT_THROW(Engine::CopyAside(Path("missing"), ".x"), Engine::Exception);
}

TEST_F(FileSystemTest, CopyAsideSkipsANameTakenByAFolderAndSaysWhyACopyFails) {
    const std::string path = Path("main.save");
    Engine::WriteAllTextAtomic(path, "one");
    // A folder counts as taking the name just as a file does.
    fs::create_directories(path + ".unreadable");
    EXPECT_EQ(Engine::CopyAside(path, ".unreadable"), path + ".unreadable.1");
    try {
        Engine::CopyAside(Path("missing"), ".x");
        FAIL() << "copied";
    } catch (const Engine::Exception& e) {
        // The system's own reason has to reach the message, not only the fact that the copy
        // failed.
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
}

// The browser copies its files to lasting storage when told of a write:
// each finished write and copy is told, with its path; a failed one is not.
std::vector<std::string> g_written;
// A plain function with no state of its own, so what it hears goes to a list outside the test.
void Record(const std::string& path) {
    g_written.push_back(path);
}

TEST_F(FileSystemTest, TheWrittenHookHearsOfEachFinishedWriteAndCopyOnly) {
    g_written.clear();
    Engine::SetFileWrittenHook(&Record);
    const std::string path = Path("main.save");
    Engine::WriteAllTextAtomic(path, "one");
    const std::string aside = Engine::CopyAside(path, ".old");
    fs::create_directories(path + ".tmp");  // the next write cannot start
    EXPECT_THROW(Engine::WriteAllTextAtomic(path, "two"), Engine::Exception);
    // The hook stays set until it is replaced, so it is cleared here; the write after this shows
    // that nothing more is recorded.
    Engine::SetFileWrittenHook(nullptr);
    Engine::WriteAllTextAtomic(Path("other"), "unheard");
    EXPECT_EQ(g_written, (std::vector<std::string>{path, aside}));
}

// Writes handed over faster than the disk takes them: the file ends whole
// with the last text; each write's end comes back in order, a failure
// naming its file and the reason.
TEST_F(FileSystemTest, TheFileWriterEndsWithTheLastTextAndReportsEachOutcome) {
    const std::string path = Path("main.save");
    Engine::FileWriter writer;
    for (int i = 0; i < 200; ++i) {
        writer.Write(path, "version " + std::to_string(i) + std::string(4096, '.'));
    }
    // The queue must be drained before the file and the outcomes are looked at.
    writer.Finish();
    EXPECT_EQ(Engine::ReadAllText(path), "version 199" + std::string(4096, '.'));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    const auto written = writer.TakeOutcomes();
    // At least one outcome is asked for, not 200, so the test also holds if waiting texts for the
    // same file are merged into one write.
    ASSERT_FALSE(written.empty());
    for (const auto& outcome : written) {
        EXPECT_TRUE(outcome.Written()) << outcome.failure;
        EXPECT_EQ(outcome.path, path);
    }

    fs::create_directories(path + ".tmp");  // the next write cannot start
    writer.Write(path, "lost");
    // Must come before the folder is removed, or the write might find its way free and succeed. It
    // also keeps "lost" and "kept" apart, which gives exactly two outcomes below.
    writer.Finish();
    fs::remove(path + ".tmp");
    writer.Write(path, "kept");
    writer.Finish();
    const auto outcomes = writer.TakeOutcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].Written());
    EXPECT_EQ(outcomes[0].failure, "Unable to write \"" + path + ".tmp\": Is a directory");
    // The file that failed is the temporary, while the path given to Write() was the save itself.
    EXPECT_EQ(outcomes[0].failedFile, path + ".tmp");
    EXPECT_EQ(outcomes[0].reason, "Is a directory");
    EXPECT_TRUE(outcomes[1].Written());
    EXPECT_EQ(Engine::ReadAllText(path), "kept");
    EXPECT_TRUE(writer.TakeOutcomes().empty());
}

// What a killed write left beside the save goes; a folder in its place is
// someone's, and is named instead.
TEST_F(FileSystemTest, AnUnfinishedWriteIsRemovedAndAFolderInItsPlaceIsNamed) {
    const std::string path = Path("main.save");
    Engine::WriteAllTextAtomic(path, "whole");
    EXPECT_FALSE(Engine::RemoveUnfinishedWrite(path));
    // The stream is a temporary object that closes at the end of this statement, so the half file
    // is on disk before the next call.
    std::ofstream(path + ".tmp") << "half";  // a kill while writing
    EXPECT_TRUE(Engine::RemoveUnfinishedWrite(path));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // The inner folder makes the place non-empty, and finding it afterwards shows that nothing was
    // cleared out.
    fs::create_directories(path + ".tmp/inside");
    try {
        Engine::RemoveUnfinishedWrite(path);
        FAIL();
    } catch (const Engine::FileFailure& e) {
        EXPECT_EQ(e.Path(), path + ".tmp");
        EXPECT_STREQ(e.what(), ("Unable to remove \"" + path + ".tmp\": Is a directory").c_str());
    }
    EXPECT_TRUE(fs::exists(path + ".tmp/inside"));
    EXPECT_EQ(Engine::ReadAllText(path), "whole");
}

TEST_F(FileSystemTest, DataFolderIsCreatedWhereTold) {
    // Neither level exists yet, so both have to be created.
    const std::string data = Path("deep/data");
    Engine::Application::SetDataFolder(data);
    EXPECT_EQ(Engine::Application::DataFolder(), data);
    EXPECT_TRUE(fs::is_directory(data));
}

}  // namespace
