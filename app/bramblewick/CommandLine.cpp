/*
 * Turns the argument list into a filled-in CommandLine in two passes: a loop reads the options
 * from left to right, each branch checking its own value, and a row of tests after it checks which
 * options go together. ParseSetting does the splitting for one --set text and hands its error back
 * through the same string. The first problem ends the parse, so a caller gets a whole result or
 * none. On success `error` is left as it was, so the returned optional tells the outcome, not the
 * string.
 */
#include "app/bramblewick/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace Bramblewick {

// One string literal, joined from its pieces, so the pointer stays valid for the whole run and
// nobody frees it. The defaults quoted in it (540x960, frame 100, seed 1) are typed by hand and
// have to follow the initial values in CommandLine; a new option needs both its text here and its
// branch in ParseCommandLine.
const char* UsageText() {
    return "Usage: bramblewick [options]\n"
           "\n"
           "Options:\n"
           "  --help           show this text and exit\n"
           "  --headless       run without a window, sound or GPU\n"
           "  --frames N       quit after N frames, as if the window had been closed\n"
           "  --fast           run frames back to back, each 1/60 s of game time whatever\n"
           "                   the clock says (without it game time follows the clock)\n"
           "  --hold-at N      after N frames hold still, saving nothing, until sent to\n"
           "                   the background (SIGUSR1) or killed: for tests\n"
           "  --data-dir DIR   keep the save and settings in DIR\n"
           "                   (default: the per-user data folder)\n"
           "  --assets DIR     read the game's data from DIR\n"
           "                   (default: the assets folder of the source tree)\n"
           "  --analytics-url URL\n"
           "                   send the analytics events to URL (http:// or https://)\n"
           "                   instead of analytics.jsonl in the data folder; the\n"
           "                   environment's BRAMBLEWICK_ANALYTICS_URL does the same, and\n"
           "                   the key comes from BRAMBLEWICK_ANALYTICS_KEY, never from\n"
           "                   the command line\n"
           "  --screenshot PNG write the last frame to PNG when the game quits\n"
           "                   (F12 in the window saves one at any time)\n"
           "  --stats          print draw calls, triangles and frame time once a second\n"
           "  --no-instancing  one draw call per object, to measure instancing\n"
           "  --window WxH     the window's size in pixels (default 540x960); headless,\n"
           "                   the screen's size the interface is laid out on\n"
           "  --drag X,Y,X,Y   at frame 100 press at the first point and slide to the\n"
           "                   second, holding on (fractions of the screen, y from the top)\n"
           "  --lift N         with --drag: lift the finger N frames after it went down\n"
           "  --tap X,Y[@N]    tap the point at frame N (default 100), lifting at the next;\n"
           "                   may be given again for more taps\n"
           "  --autoplay       a bot plays, through the same touches as a person, and\n"
           "                   prints the player's progress once a game minute; where a\n"
           "                   player would be stuck it says what it saw and exits with 3\n"
           "  --minutes N      quit after N minutes of game time\n"
           "  --simulate N     the bot plays N game minutes headless and as fast as it can,\n"
           "                   from a fresh data folder unless --data-dir is given;\n"
           "                   needs --csv\n"
           "  --csv FILE       with --autoplay or --simulate: write the progress as a time\n"
           "                   series (a row every 5 game seconds and at each purchase)\n"
           "  --monkey         random taps, drags, holds, several fingers and pauses, with\n"
           "                   checks after every frame; at the end the save must load\n"
           "                   whole and the bot play on from it (exits with 4 if not)\n"
           "  --seed S         with --monkey: the seed of its touches (default 1)\n"
           "  --seeds K        with --simulate: K runs, the bot's choices seeded 1 to K\n"
           "                   (seed 1 plays as a run without it), each run's series in\n"
           "                   FILE-seedN.csv, and a summary of them all: the median and\n"
           "                   the range of the minute the tutorial ends, the longest wait\n"
           "                   for a purchase after it and the minute of each first level\n"
           "  --set ASSET.FIELD=VALUE\n"
           "                   with --simulate: play with that value in place of the\n"
           "                   asset file's, the field as asset-check names it, e.g.\n"
           "                   buildings/Home.json._levelsData[1]._passPrice.Volume=30;\n"
           "                   may be given again for more\n"
           "  --watch-assets   take the edits of asset files while the game runs (on by\n"
           "                   default in a window reading the source tree's assets)\n"
           "  --no-watch-assets  do not\n";
}

// Splits at the first '=' and the first ".json", so the value may itself contain '=' while the
// asset's path and the field may not.
std::optional<CommandLine::Setting> ParseSetting(const std::string& text, std::string& error) {
    const size_t equals = text.find('=');
    const size_t file = text.find(".json");
    // The order of the tests matters: the character after ".json" is read only once file + 5 is
    // known to lie before the '=', hence inside the text. "Home.json=3" stops at that test, for it
    // names no field.
    if (equals == std::string::npos || file == std::string::npos || file > equals ||
        file + 5 >= equals || text[file + 5] != '.') {
        error =
            "--set expects ASSET.FIELD=VALUE like "
            "buildings/Home.json._levelsData[1]._passPrice.Volume=30, not \"" +
            text + "\"";
        return std::nullopt;
    }
    CommandLine::Setting setting;
    // With the example from the error text, ".json" is at 14 and '=' at 52: the asset is the first
    // 19 characters, the field the 32 from position 20 (past the dot), and the value "30".
    setting.asset = text.substr(0, file + 5);
    setting.field = text.substr(file + 6, equals - file - 6);
    setting.value = text.substr(equals + 1);
    // The checker names an asset's own fields under "fields"; a scene's
    // and a template's trees under "objects" and "root".
    const std::string_view first =
        std::string_view(setting.field)
            .substr(0, std::min(setting.field.find_first_of(".["), setting.field.size()));
    // Compares the whole first step of the path, up to a '.' or '[': "objects[0].x" gives
    // "objects" and stays as it is, while "_levelsData[1]._passPrice.Volume" gives "_levelsData"
    // and gets the prefix. `first` looks into setting.field, so it must not be read after the
    // assignment below.
    if (first != "fields" && first != "objects" && first != "root" && first != "name") {
        setting.field = "fields." + setting.field;
    }
    return setting;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine result;
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound to the element, not to the index, so it still names the option after value() has
        // moved `i` on.
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and steps `i` over it, so the loop doesn't
        // read it as an option. Call it once per option. The argument is taken whatever it looks
        // like, even with leading dashes; at the end of the list the result is null with `error`
        // already set, and the branch only has to return.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument further along still makes the whole
            // parse fail.
            result.help = true;
        } else if (arg == "--headless") {
            result.headless = true;
        } else if (arg == "--fast") {
            result.fast = true;
        } else if (arg == "--frames" || arg == "--lift" || arg == "--hold-at") {
            const std::string* text = value(arg.c_str());
            if (!text) {
                return std::nullopt;
            }
            int64_t frames = 0;
            auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), frames);
            // from_chars stops at the first character it can't use and reports no error for that,
            // so the end is compared too: "12x" is refused. Negative counts are refused because -1
            // in these fields means the option wasn't given; 0 is accepted.
            if (ec != std::errc() || end != text->data() + text->size() || frames < 0) {
                error = arg + " expects a whole number of frames, not \"" + *text + "\"";
                return std::nullopt;
            }
            (arg == "--frames" ? result.frames
             : arg == "--lift" ? result.liftAfter
                               : result.holdAt) = frames;
        } else if (arg == "--data-dir") {
            const std::string* text = value("--data-dir");
            if (!text) {
                return std::nullopt;
            }
            // An empty dataDir stands for the per-user folder, so an empty text let through would
            // quietly select that folder instead of the one asked for.
            if (text->empty()) {
                error = "--data-dir expects a folder, not an empty text";
                return std::nullopt;
            }
            result.dataDir = *text;
        } else if (arg == "--stats") {
            result.stats = true;
        } else if (arg == "--no-instancing") {
            result.instancing = false;
        } else if (arg == "--screenshot") {
            const std::string* text = value("--screenshot");
            if (!text) {
                return std::nullopt;
            }
            result.screenshotPath = *text;
        } else if (arg == "--window") {
            const std::string* text = value("--window");
            if (!text) {
                return std::nullopt;
            }
            int w = 0, h = 0;
            const size_t x = text->find('x');
            // Accepts a side only if the number fills the whole piece and lies in 64 to 8192, both
            // ends included.
            auto parse = [](std::string_view s, int& out) {
                auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
                return ec == std::errc() && end == s.data() + s.size() && out >= 64 && out <= 8192;
            };
            // The first 'x' splits the text: "540x960" gives 540 and 960, while "540x960x2" leaves
            // "960x2" for the height and fails. With the 'x' last, the height is an empty piece,
            // which from_chars refuses.
            if (x == std::string::npos || !parse(std::string_view(*text).substr(0, x), w) ||
                !parse(std::string_view(*text).substr(x + 1), h)) {
                error = "--window expects a size like 540x960 (64 to 8192 pixels a side), not \"" +
                        *text + "\"";
                return std::nullopt;
            }
            result.windowWidth = w;
            result.windowHeight = h;
            // Needed even when the size equals the default: HeadlessScreen returns a size only if
            // this is set, so asking for 540x960 differs from asking for nothing.
            result.windowGiven = true;
        } else if (arg == "--drag") {
            const std::string* text = value("--drag");
            if (!text) {
                return std::nullopt;
            }
            std::array<float, 4> points{};
            const char* at = text->data();
            const char* end = text->data() + text->size();
            bool ok = true;
            for (size_t k = 0; k < 4 && ok; ++k) {
                // Reads one number per turn, starting just past the comma that ended the one
                // before.
                auto [next, ec] = std::from_chars(at, end, points[k]);
                // The first three numbers must be followed by a comma and the fourth by the end of
                // the text, so both three and five numbers fail. A "nan", which from_chars can
                // read, fails the range comparisons.
                ok = ec == std::errc() && points[k] >= 0.0f && points[k] <= 1.0f &&
                     (k == 3 ? next == end : next != end && *next == ',');
                at = next + 1;
            }
            if (!ok) {
                error = "--drag expects four fractions of the screen like 0.5,0.7,0.7,0.5, not \"" +
                        *text + "\"";
                return std::nullopt;
            }
            result.drag = points;
        } else if (arg == "--tap") {
            const std::string* text = value("--tap");
            if (!text) {
                return std::nullopt;
            }
            CommandLine::Tap tap;
            const char* end = text->data() + text->size();
            // Traced with "0.9,0.05@120": x is 0.9 and stops at the comma, y is 0.05 and stops at
            // '@', and the frame is 120, ending the text. In "0.9,0.05" y ends the text and the
            // frame keeps its default of 100.
            auto [afterX, ecX] = std::from_chars(text->data(), end, tap.x);
            bool ok = ecX == std::errc() && afterX != end && *afterX == ',';
            const char* afterY = afterX;
            if (ok) {
                auto [next, ecY] = std::from_chars(afterX + 1, end, tap.y);
                ok = ecY == std::errc();
                afterY = next;
            }
            if (ok && afterY != end) {
                // Anything but '@' after the second number is turned into a parse error, so one
                // test below covers a stray character, a missing frame number and leftovers after
                // it.
                auto [next, ecF] =
                    *afterY == '@' ? std::from_chars(afterY + 1, end, tap.frame)
                                   : std::from_chars_result{afterY, std::errc::invalid_argument};
                ok = ecF == std::errc() && next == end && tap.frame >= 0;
            }
            ok = ok && tap.x >= 0.0f && tap.x <= 1.0f && tap.y >= 0.0f && tap.y <= 1.0f;
            if (!ok) {
                error =
                    "--tap expects a point of the screen like 0.9,0.05 or 0.9,0.05@120, not \"" +
                    *text + "\"";
                return std::nullopt;
            }
            result.taps.push_back(tap);
        } else if (arg == "--watch-assets" || arg == "--no-watch-assets") {
            // The later of the two wins. With neither, the optional stays unset, which is a third
            // state: the default is then chosen by where the game runs.
            result.watchAssets = arg == "--watch-assets";
        } else if (arg == "--set") {
            const std::string* text = value("--set");
            if (!text) {
                return std::nullopt;
            }
            auto setting = ParseSetting(*text, error);
            if (!setting) {
                return std::nullopt;
            }
            // Kept in the order given, repeats of the same field included.
            result.settings.push_back(std::move(*setting));
        } else if (arg == "--seeds") {
            const std::string* text = value("--seeds");
            if (!text) {
                return std::nullopt;
            }
            // Parsed straight into the result, unlike the frames above; a refused value does no
            // harm there because the whole result is dropped.
            auto [end, ec] =
                std::from_chars(text->data(), text->data() + text->size(), result.seeds);
            if (ec != std::errc() || end != text->data() + text->size() || result.seeds < 1 ||
                result.seeds > 1000) {
                error = "--seeds expects a number of runs from 1 to 1000, not \"" + *text + "\"";
                return std::nullopt;
            }
        } else if (arg == "--autoplay") {
            result.autoplay = true;
        } else if (arg == "--monkey") {
            result.monkey = true;
        } else if (arg == "--seed") {
            const std::string* text = value("--seed");
            if (!text) {
                return std::nullopt;
            }
            // The seed is unsigned, and from_chars takes no minus sign for such types, so "-1"
            // fails without a range test.
            auto [end, ec] =
                std::from_chars(text->data(), text->data() + text->size(), result.seed);
            if (ec != std::errc() || end != text->data() + text->size()) {
                error = "--seed expects a whole number 0 or above, not \"" + *text + "\"";
                return std::nullopt;
            }
            // Seed 1 is also the default, so the value alone can't show whether --seed was given;
            // the check after the loop needs to know.
            result.seedGiven = true;
        } else if (arg == "--minutes" || arg == "--simulate") {
            const std::string* text = value(arg.c_str());
            if (!text) {
                return std::nullopt;
            }
            double minutes = 0.0;
            auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), minutes);
            // Written as !(minutes > 0.0) so that "nan" is refused as well; the upper limit also
            // stops "inf". Fractions such as 2.5 pass.
            if (ec != std::errc() || end != text->data() + text->size() || !(minutes > 0.0) ||
                minutes > 1e6) {
                error = arg + " expects a number of game minutes above 0, not \"" + *text + "\"";
                return std::nullopt;
            }
            // Both options write the same field, so the later one sets the length: "--simulate 60
            // --minutes 5" is a simulation of 5 minutes.
            result.minutes = minutes;
            if (arg == "--simulate") {
                // Sets the flags that --simulate implies at once, so the checks after the loop can
                // test autoplay alone and cover both ways of starting the bot.
                result.simulate = result.autoplay = result.headless = result.fast = true;
            }
        } else if (arg == "--csv") {
            const std::string* text = value("--csv");
            if (!text) {
                return std::nullopt;
            }
            // An empty csvPath means "not given" in the checks after the loop, so an empty text
            // can't be allowed to pass for a file.
            if (text->empty()) {
                error = "--csv expects a file, not an empty text";
                return std::nullopt;
            }
            result.csvPath = *text;
        } else if (arg == "--analytics-url") {
            const std::string* text = value("--analytics-url");
            if (!text) {
                return std::nullopt;
            }
            if (text->rfind("http://", 0) != 0 && text->rfind("https://", 0) != 0) {
                error =
                    "--analytics-url expects an http:// or https:// address, not \"" + *text + "\"";
                return std::nullopt;
            }
            result.analyticsUrl = *text;
        } else if (arg == "--assets") {
            const std::string* text = value("--assets");
            if (!text) {
                return std::nullopt;
            }
            result.assetsDir = *text;
        } else {
            // Also reached by a stray word that no option took as its value.
            error = "unknown option \"" + arg + "\" (see --help)";
            return std::nullopt;
        }
    }
    // The combinations are tested only after the loop, since the options may come in any order:
    // --csv may well follow --simulate. When several rules are broken, the first test here decides
    // the message.
    if (result.simulate && result.csvPath.empty()) {
        error = "--simulate needs --csv FILE to write the time series to";
        return std::nullopt;
    }
    if (result.monkey && result.autoplay) {
        error = "--monkey plays by itself: it goes with neither --autoplay nor --simulate";
        return std::nullopt;
    }
    if (result.seedGiven && !result.monkey) {
        error = "--seed goes with --monkey";
        return std::nullopt;
    }
    // Either option brings this on, and the message names --set when both were given. An explicit
    // --seeds 1 equals the default and passes without --simulate.
    if ((!result.settings.empty() || result.seeds > 1) && !result.simulate) {
        error =
            std::string(result.settings.empty() ? "--seeds" : "--set") + " goes with --simulate";
        return std::nullopt;
    }
    if (!result.csvPath.empty() && !result.autoplay) {
        error = "--csv goes with --autoplay or --simulate";
        return std::nullopt;
    }
    return result;
}

}  // namespace Bramblewick
