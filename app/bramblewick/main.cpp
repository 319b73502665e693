#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fmt/core.h>

#include "app/bramblewick/CommandLine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Signals.h"

namespace {

// Until the island arrives: a heartbeat line per second of game time.
class Heartbeat final : public Engine::IFrameSystem {
public:
    void Update() override {
        const auto seconds = static_cast<int64_t>(Engine::Time::TimeSinceStartAsDouble() + 1e-9);
        if (seconds > _lastSecond) {
            _lastSecond = seconds;
            Engine::Log::Message(fmt::format("Bramblewick: {} s of game time, frame {}", seconds,
                                             Engine::Time::FrameCount()));
        }
    }

private:
    int64_t _lastSecond = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto commandLine = Bramblewick::ParseCommandLine(args, error);
    if (!commandLine) {
        std::fprintf(stderr, "bramblewick: %s\n", error.c_str());
        return 2;
    }
    if (commandLine->help) {
        std::fputs(Bramblewick::UsageText(), stdout);
        return 0;
    }

    const std::string dataDir = commandLine->dataDir.empty()
                                    ? Engine::DefaultDataDirectory("bramblewick")
                                    : commandLine->dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "bramblewick: cannot create the data folder \"%s\": %s\n",
                     dataDir.c_str(), ec.message().c_str());
        return 1;
    }

    Engine::InstallQuitSignalHandlers();
    Engine::FrameLoop loop;
    Heartbeat heartbeat;
    loop.AddSystem(&heartbeat);

    Engine::FrameLoopSettings settings;
    settings.paced = !commandLine->fast;
    settings.maxFrames = commandLine->frames;
    Engine::Log::Message(fmt::format("Bramblewick starting headless, data in {}", dataDir));
    const int64_t frames = loop.Run(settings);
    loop.RemoveSystem(&heartbeat);
    Engine::Log::Message(fmt::format("Bramblewick quit after {} frames", frames));
    return 0;
}
