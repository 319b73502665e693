#include "app/bramblewick/CommandLine.h"

#include <charconv>

namespace Bramblewick {

const char* UsageText() {
    return "Usage: bramblewick [options]\n"
           "\n"
           "Options:\n"
           "  --help           show this text and exit\n"
           "  --headless       run without a window, sound or GPU\n"
           "  --frames N       quit after N frames, as if the window had been closed\n"
           "  --fast           run frames back to back instead of in real time\n"
           "  --data-dir DIR   keep the save and settings in DIR\n"
           "                   (default: the per-user data folder)\n"
           "  --assets DIR     read the game's data from DIR\n"
           "                   (default: the assets folder of the source tree)\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine result;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--headless") {
            result.headless = true;
        } else if (arg == "--fast") {
            result.fast = true;
        } else if (arg == "--frames") {
            const std::string* text = value("--frames");
            if (!text) {
                return std::nullopt;
            }
            int64_t frames = 0;
            auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), frames);
            if (ec != std::errc() || end != text->data() + text->size() || frames < 0) {
                error = "--frames expects a whole number of frames, not \"" + *text + "\"";
                return std::nullopt;
            }
            result.frames = frames;
        } else if (arg == "--data-dir") {
            const std::string* text = value("--data-dir");
            if (!text) {
                return std::nullopt;
            }
            if (text->empty()) {
                error = "--data-dir expects a folder, not an empty text";
                return std::nullopt;
            }
            result.dataDir = *text;
        } else if (arg == "--assets") {
            const std::string* text = value("--assets");
            if (!text) {
                return std::nullopt;
            }
            result.assetsDir = *text;
        } else {
            error = "unknown option \"" + arg + "\" (see --help)";
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace Bramblewick
