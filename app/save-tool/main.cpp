// save-tool: a look inside a player's "main.save" for the people who support
// players. "show" prints it with the texts inside it decoded; "check" loads
// it into a fresh profile from the game's assets exactly as the game does.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"
#include "framework/backbone/Users.h"
#include "game/RegisterGameTypes.h"

namespace {

using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::Backbone::Users::ComponentLoadOutcome;
using Zembrin::Tessel::Backbone::Users::UserCarrier;

// The exit code for wrong usage and for files or assets that cannot be read; Check returns 1 when
// the save was read but did not load whole.
constexpr int kBadInput = 2;

int Usage() {
    std::fputs(
        "Usage:\n"
        "  save-tool show FILE                 print the save, inner texts decoded\n"
        "  save-tool check FILE [--assets DIR] load it as the game does, one line per component\n",
        stderr);
    return kBadInput;
}

// Prints to stderr and returns the exit code, so a caller can leave with "return Fail(...)" and
// stdout holds results only.
int Fail(const std::string& what) {
    std::fprintf(stderr, "save-tool: %s\n", what.c_str());
    return kBadInput;
}

// The texts of every payload that are JSON themselves, replaced by what they hold.
Engine::JsonValue Decode(const Engine::JsonValue& value, int depth) {
    // The depth grows by one for each array, object or decoded text entered, so texts nested
    // inside texts cannot recurse without end. In {"a":{"_items":["{\"b\":1}"]}} the root is at 0,
    // "a" at 1, the decoded text at 2 and "b" at 3. What lies deeper than 16 is returned
    // undecoded.
    if (depth > 16) {
        return value;
    }
    if (value.IsArray()) {
        Engine::JsonValue out = Engine::JsonValue::Array();
        for (const auto& item : value.Items()) {
            out.Push(Decode(item, depth + 1));
        }
        return out;
    }
    if (!value.IsObject()) {
        return value;
    }
    Engine::JsonValue out = Engine::JsonValue::Object();
    for (const auto& [key, member] : value.Members()) {
        // Only texts directly inside an "_items" array are tried as JSON; a text anywhere else
        // stays a text even if it would parse.
        if (key == "_items" && member.IsArray()) {
            Engine::JsonValue items = Engine::JsonValue::Array();
            for (const auto& text : member.Items()) {
                if (text.IsString()) {
                    try {
                        // Parsing and decoding finish before Push runs, so a text that throws has
                        // added nothing yet and falls through to the Push below. Each item thus
                        // gives exactly one entry, in its old order.
                        items.Push(Decode(Engine::ParseJson(text.Text()), depth + 1));
                        continue;
                    } catch (const std::exception&) {
                        // Not JSON: shown as the text it is.
                    }
                }
                items.Push(Decode(text, depth + 1));
            }
            out.Set(key, std::move(items));
        } else {
            out.Set(key, Decode(member, depth + 1));
        }
    }
    return out;
}

// Looks at the outermost value only, and sets why only when it returns false.
bool LooksLikeASave(const Engine::JsonValue& doc, std::string& why) {
    if (!doc.IsObject()) {
        why = "a save file holds one JSON object, this holds " +
              std::string(Engine::JsonValue::TypeName(doc.GetType()));
        return false;
    }
    return true;
}

int Show(const std::string& file) {
    std::string text;
    try {
        text = Engine::ReadAllText(file);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    Engine::JsonValue doc;
    try {
        doc = Engine::ParseJson(text, file);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    std::string why;
    if (!LooksLikeASave(doc, why)) {
        return Fail(file + ": " + why);
    }
    // Decoding starts at depth 0 and builds a new value; the save on disk is not written to.
    std::printf("%s\n", Decode(doc, 0).Dump(2).c_str());
    return 0;
}

// Returns 0 when everything loaded, 1 when the profile or a component did not load whole, and 2
// when the save or the game's assets could not be read. The cheap tests of the file come first, so
// a bad one is refused before any asset is loaded.
int Check(const std::string& file, const std::string& assetsDir) {
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::ScopedLogCapture log;
    std::string text;
    try {
        // Has to come before ReadAllText, which takes the whole file into memory.
        Zembrin::Tessel::StateSaver::RequireSaneSize(file);
        text = Engine::ReadAllText(file);
        std::string why;
        // The parsed value serves this test alone; TryLoadLocalState reads the save from its path
        // again below.
        if (!LooksLikeASave(Engine::ParseJson(text, file), why)) {
            return Fail(file + ": " + why);
        }
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Has to stay alive to the end of the function: carrier and table are plain pointers obtained
    // from it, and nothing here deletes them.
    Engine::AssetDatabase assets(assetsDir);
    UserCarrier* carrier = nullptr;
    ContentTable* table = nullptr;
    try {
        carrier = assets.Load<UserCarrier>("profile/UserCarrier.json");
        table = assets.Load<ContentTable>("profile/ContentTable.json");
    } catch (const std::exception& e) {
        return Fail(std::string("the game's assets: ") + e.what());
    }
    // Reset comes before Current is read, so that user is the profile the reset leaves and the
    // save is applied to that one.
    carrier->Reset();
    auto user = carrier->Current;
    Zembrin::Tessel::BackBone::ContentBase::Saveable::State entry;
    std::string error;
    if (!Zembrin::Tessel::StateSaver::TryLoadLocalState(file, entry, error)) {
        return Fail(error);
    }
    try {
        user->SetState(entry, table);
    } catch (const std::exception& e) {
        // The file itself could be read by now, so a throw here counts as a failed load, with exit
        // code 1 and the message on stdout among the results.
        std::printf("profile: failed: %s\n", Engine::ExceptionText(e).c_str());
        return 1;
    }
    // A problem of the profile fails the check even when each component loads; notes are printed
    // but do not count.
    bool failed = !user->LastLoadProblems().empty();
    for (const auto& problem : user->LastLoadProblems()) {
        std::printf("profile: left out: %s\n", problem.c_str());
    }
    for (const auto& note : user->LastLoadNotes()) {
        std::printf("profile: note: %s\n", note.c_str());
    }
    for (const auto& outcome : user->LastLoadOutcomes()) {
        const auto* creator =
            dynamic_cast<const Engine::Asset*>(outcome.component->AsContent().Model());
        // The cast gives null when the model is not an asset; the component is then listed as "?"
        // rather than dropped.
        const std::string name = creator ? creator->AssetPath() : "?";
        switch (outcome.kind) {
            case ComponentLoadOutcome::Kind::Loaded:
                std::printf("%s: loaded\n", name.c_str());
                break;
            // A component the save has no entry for does not fail the check.
            case ComponentLoadOutcome::Kind::KeptFresh:
                std::printf("%s: kept fresh (no entry in the file)\n", name.c_str());
                break;
            case ComponentLoadOutcome::Kind::Failed:
                failed = true;
                std::printf("%s: failed: %s\n", name.c_str(), outcome.error.c_str());
                break;
            case ComponentLoadOutcome::Kind::LoadedInPart:
                // Loading in part counts as failure for the exit code, and the loop goes on so
                // that the remaining components are still listed.
                failed = true;
                std::printf("%s: loaded in part\n", name.c_str());
                break;
        }
        // Indented, so that these lines read as details of the component printed just above them.
        for (const auto& problem : outcome.problems) {
            std::printf("  %s\n", problem.c_str());
        }
        for (const auto& note : outcome.notes) {
            std::printf("  note: %s\n", note.c_str());
        }
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program's name, so args[0] is the command and args[1] the file.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "show") {
        return Show(args[1]);
    }
    // Two arguments are "check FILE" and four are "check FILE --assets DIR". Three, as when the
    // folder after --assets is forgotten, fall through to Usage.
    if ((args.size() == 2 || args.size() == 4) && args[0] == "check") {
        // The folder compiled in is the default, replaced only when --assets names another.
        std::string assets = BRAMBLEWICK_ASSETS_DIR;
        if (args.size() == 4) {
            if (args[2] != "--assets") {
                return Usage();
            }
            assets = args[3];
        }
        return Check(args[1], assets);
    }
    return Usage();
}
