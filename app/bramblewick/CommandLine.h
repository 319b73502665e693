#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Bramblewick {

struct CommandLine {
    bool help = false;
    bool headless = false;
    bool fast = false;  // frames back to back instead of in real time
    int64_t frames = -1;
    // After this many frames the game holds still (no frame, no save) until
    // it is sent to the background or killed: a test stops it at a moment
    // it chose. -1: never.
    int64_t holdAt = -1;
    std::string dataDir;  // empty: the per-user data folder
    std::string assetsDir = BRAMBLEWICK_ASSETS_DIR;
    std::string screenshotPath;  // written from the last frame at quit
    // Where analytics events are sent, above the scene's setting.
    std::optional<std::string> analyticsUrl;
    bool stats = false;
    bool instancing = true;
    // A finger pressed at frame 100 at the first point and slid to the second
    // (fractions of the screen, y from the top), held to the end: the
    // joystick's walk without a person.
    std::optional<std::array<float, 4>> drag;
    // Taps at points (fractions of the screen, y from the top): pressed at
    // a frame and lifted at the next, to press buttons without a person.
    struct Tap {
        float x = 0.0f;
        float y = 0.0f;
        int64_t frame = 100;
    };
    std::vector<Tap> taps;
    // With a drag: the frames from the press to the finger's lift; -1 holds on.
    int64_t liftAfter = -1;
    // The bot plays, through the same touches; --simulate N is --autoplay
    // --headless --fast --minutes N on a fresh data folder unless one is given.
    bool autoplay = false;
    double minutes = -1.0;  // game minutes to quit after; -1 runs on
    bool simulate = false;
    std::string csvPath;  // the time series of the player's progress
    // Random touches, pauses and checks after every frame, then the bot plays
    // on from the save; the same seed plays the same game.
    bool monkey = false;
    uint64_t seed = 1;
    bool seedGiven = false;
    // Live tuning: the running game takes the edits of its asset files.
    // Unset: on in a window that reads the source tree's own assets.
    std::optional<bool> watchAssets;
    // --set ASSET.field=value: what a simulation changes in the assets,
    // the field as the asset checker names it.
    struct Setting {
        std::string asset;  // "buildings/Home.json"
        std::string field;  // "fields._levelsData[1]._passPrice.Volume"
        std::string value;  // JSON text, or a plain text
    };
    std::vector<Setting> settings;
    // --seeds K: the simulation runs K times, the bot's choices seeded 1..K.
    int seeds = 1;
    // The seed of the bot's choices in this run (1: the first choice always).
    uint64_t botSeed = 1;
    int windowWidth = 540;
    int windowHeight = 960;
    bool windowGiven = false;

    // The screen a headless game lays its interface out on: the window's
    // size when one is asked for (the bot and the monkey on a phone's
    // screen), else none and the design's own 1080 x 1920.
    std::optional<std::array<int, 2>> HeadlessScreen() const {
        return windowGiven ? std::optional(std::array<int, 2>{windowWidth, windowHeight})
                           : std::nullopt;
    }
};

// Parses the game's arguments; on a bad one returns nothing and sets `error`
// to a line that names it.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

const char* UsageText();

// "buildings/Home.json._levelsData[1]._passPrice.Volume=30" as the asset,
// the field (under "fields." unless it names a scene's or template's tree)
// and the value; nothing, with `error` naming what is wrong, for a text
// of another shape.
std::optional<CommandLine::Setting> ParseSetting(const std::string& text, std::string& error);

}  // namespace Bramblewick
