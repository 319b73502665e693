/*
 * Checks what the log records for each entry and where the entry goes. A scoped capture stands in
 * for the current sinks, so the tests read back level, text, context and place, and the earlier
 * sinks return when it ends. The file sink is tested by writing through it and reading the file
 * afterwards. Expected line numbers are worked out from __LINE__, so the position of some calls is
 * part of the test.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Exceptions.h"
#include "tests/support/ScratchFolder.h"

namespace {

struct NamedThing : Engine::ILogContext {
    std::string name;
    std::string LogContextName() const override { return name; }
};

TEST(Log, EachLevelReachesTheSinkWithItsContext) {
    Engine::ScopedLogCapture capture;
    NamedThing bush;
    bush.name = "Bush (3)";
    // The log calls below must stay on consecutive lines directly under this one, with no blank
    // line or comment between them: entry i is expected at line first + i.
    const int first = __LINE__ + 1;
    Engine::Log::Message("hello");
    Engine::Log::Warning("Controller is not set - unable to open", &bush);
    Engine::Log::Error("broken");
    Engine::Log::Exception(Engine::InvalidOperation("Listener is already registered!"), &bush);
    Engine::Log::Write(Engine::LogLevel::Error, "a save's problem", nullptr);
    // The entry keeps the name as it was when written, while its context is still the object's
    // address, so this change must not show in the entries.
    bush.name = "renamed later";

    const auto& entries = capture.Entries();
    ASSERT_EQ(entries.size(), 5u);
    // Each warning and error leads to the line that wrote it, named from
    // the project's root; a plain message carries no place.
    EXPECT_EQ(entries[0].place.file, nullptr);
    // Starts at 1 because entry 0 is the plain message.
    for (int i = 1; i < 5; ++i) {
        ASSERT_NE(entries[i].place.file, nullptr);
        EXPECT_STREQ(entries[i].place.file, "tests/engine/core/LogTest.cpp");
        EXPECT_EQ(entries[i].place.line, first + i);
    }
    EXPECT_EQ(entries[0].level, Engine::LogLevel::Message);
    EXPECT_EQ(entries[0].context, nullptr);
    EXPECT_EQ(entries[1].level, Engine::LogLevel::Warning);
    EXPECT_EQ(entries[1].context, &bush);
    EXPECT_EQ(entries[1].contextName, "Bush (3)");
    EXPECT_EQ(entries[2].level, Engine::LogLevel::Error);
    EXPECT_EQ(entries[3].level, Engine::LogLevel::Exception);
    EXPECT_EQ(entries[3].text, "InvalidOperation: Listener is already registered!");
    // A match needs both the level and a part of the text: the same words looked for under Error
    // are not found.
    EXPECT_TRUE(capture.Sink().Contains(Engine::LogLevel::Warning, "unable to open"));
    EXPECT_FALSE(capture.Sink().Contains(Engine::LogLevel::Error, "unable to open"));
}

TEST(Log, PlacesReadFromTheProjectRoot) {
    // As a compiler cache may hand back a file named from the build folder.
    struct Case {
        const char* written;
        const char* read;
    };
    // Leading "./" and "../" steps are dropped, however many there are. The last case starts with
    // two dots but no slash after them, so it is an ordinary name and stays whole.
    const Case cases[] = {
        {"../../app/bramblewick/main.cpp", "app/bramblewick/main.cpp"},
        {"./../engine/core/Log.cpp", "engine/core/Log.cpp"},
        {"engine/core/Log.cpp", "engine/core/Log.cpp"},
        {"..engine/x.cpp", "..engine/x.cpp"},
    };
    Engine::ScopedLogCapture capture;
    for (const Case& c : cases) {
        Engine::Log::Warning("w", nullptr, {c.written, 7});
        ASSERT_NE(capture.Entries().back().place.file, nullptr);
        EXPECT_STREQ(capture.Entries().back().place.file, c.read) << c.written;
        EXPECT_EQ(capture.Entries().back().place.line, 7);
    }
}

TEST(Log, CaptureRestoresThePreviousSinks) {
    auto before = Engine::Log::Sinks();
    {
        Engine::ScopedLogCapture capture;
        EXPECT_EQ(Engine::Log::Sinks().size(), 1u);
    }
    EXPECT_EQ(Engine::Log::Sinks(), before);
}

TEST(Log, FileSinkAppendsOneLinePerEntry) {
    // The ending is added to the folder's path, so the file lies beside that folder, not in it.
    // Any leftover file is removed first, since the sink appends and old lines would be read as
    // new ones.
    const std::filesystem::path path = Testing::ScratchFolder("log").string() + ".txt";
    std::filesystem::remove(path);
    Engine::ScopedLogCapture capture;
    int line = 0;
    {
        auto sink = std::make_shared<Engine::FileLogSink>(path.string());
        Engine::Log::AddSink(sink);
        Engine::Log::Message("first");
        // The Error call must stay on the very next line, or the place expected in the file is
        // wrong.
        line = __LINE__ + 1;
        Engine::Log::Error("second");
        Engine::Log::RemoveSink(sink);
        Engine::Log::Message("not in the file");
    }
    std::ifstream in(path);
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "[error] second at tests/engine/core/LogTest.cpp:" + std::to_string(line));
    // A third line would mean that the sink was still written to after its removal.
    EXPECT_FALSE(std::getline(in, c));
    std::filesystem::remove(path);
}

TEST(Log, FileSinkThatCannotOpenNamesThePath) {
    try {
        Engine::FileLogSink sink("/nonexistent-folder/deeper/log.txt");
        FAIL();
    } catch (const Engine::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/deeper/log.txt"),
                  std::string::npos);
    }
}

}  // namespace
