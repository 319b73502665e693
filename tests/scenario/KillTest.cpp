// kill_test GAME [ROUNDS] [SEED]: the headless game killed at random moments,
// some of them while it saves, ROUNDS times over one data folder. After every
// kill the save must load whole into a fresh profile with the balances and
// the level it was given at the start. The moments are random (from SEED);
// what is checked is not.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "game/RegisterGameTypes.h"
#include "game/screens/StatUpgrades.h"

// Runs the game as a child process again and again over one data folder, ends it in a randomly
// chosen way, and checks the save it leaves. The starting save is written once, before the first
// round, so each later round starts from whatever the one before left on disk. In a round, main
// sets up a watch on the folder, starts the child, waits a random delay, sends its signals and
// reaps the child; only then does it read the save into a reset profile in its own process. A
// failed round is printed with the game's output and counted, and the rounds go on.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent;
using Zembrin::Tessel::StateSaver;
using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::Backbone::Id;
using Zembrin::Tessel::BackBone::ContentBase::Saveable;
using Zembrin::Tessel::Backbone::Users::ComponentLoadOutcome;
using Zembrin::Tessel::Backbone::Users::User;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
using Zembrin::Tessel::Economics::Currency;
using Zembrin::Tessel::Economics::Transaction;
using Zembrin::Tessel::Economics::TransactionKind;

// CheckSave compares these exactly, so the rounds rely on a headless run neither earning nor
// spending.
constexpr uint32_t kGold = 1234, kJuice = 567;
constexpr int32_t kSpeedLevel = 3;
const char* const kSpeedLadder = "75bc9f52-be41-451d-8e54-a73c5923d1aa";  // upgrades/MoveSpeed.json

// The database is declared first because the initialisers below load from it, and members are
// initialised in order of declaration.
struct Game {
    Engine::AssetDatabase assets{BRAMBLEWICK_ASSETS_DIR};
    UserCarrier* carrier = assets.Load<UserCarrier>("profile/UserCarrier.json");
    ContentTable* table = assets.Load<ContentTable>("profile/ContentTable.json");
    Currency* gold = assets.Load<Currency>("economy/Gold.json");
    Currency* juice = assets.Load<Currency>("economy/Juice.json");
};

// The save the rounds start from: balances and a level a fresh profile lacks.
void WriteStartingSave(Game& game, const std::string& path) {
    game.carrier->Reset();
    auto user = game.carrier->Current;
    auto economy = user->GetComponent<EconomicComponent>();
    // Empties the gold first so that the deposit lands on kGold whatever a fresh profile holds: a
    // start of 50 would go 50, 0, 1234. Juice gets no such step, so it counts on starting at zero.
    economy->Process(Transaction(TransactionKind::Withdraw, game.gold, (*economy)[*game.gold]));
    economy->Process(Transaction(TransactionKind::Deposit, game.gold, kGold));
    economy->Process(Transaction(TransactionKind::Deposit, game.juice, kJuice));
    user->GetComponent<UpgradesComponent>()->Find<float>(Id(kSpeedLadder)).SetLevel(kSpeedLevel);
    // Nothing catches the exception below, so a failure here ends the program before any round.
    if (!StateSaver::SaveLocalState(user->GetState(), path)) {
        throw Engine::Exception("The starting save could not be written to " + path);
    }
}

// What is wrong with the save at `path`, or empty when it loads whole with
// the starting balances and level.
std::string CheckSave(Game& game, const std::string& path) {
    if (!Engine::FileExists(path)) {
        return "there is no save";
    }
    Saveable::State entry;
    std::string error;
    if (!StateSaver::TryLoadLocalState(path, entry, error)) {
        return "it cannot be read: " + error;
    }
    // Without the reset, values left from the round before could pass for loaded ones.
    game.carrier->Reset();
    auto user = game.carrier->Current;
    // An exception becomes a problem text, so one bad save does not end the remaining rounds.
    try {
        user->SetState(entry, game.table);
    } catch (const std::exception& e) {
        return std::string("it cannot be applied: ") + e.what();
    }
    // SetState can return normally although a component failed, so each outcome is looked at too.
    for (const auto& outcome : user->LastLoadOutcomes()) {
        if (outcome.kind != ComponentLoadOutcome::Kind::Loaded) {
            return "a component did not load: " + outcome.error;
        }
    }
    auto economy = user->GetComponent<EconomicComponent>();
    const uint32_t gold = (*economy)[*game.gold], juice = (*economy)[*game.juice];
    const int32_t level =
        user->GetComponent<UpgradesComponent>()->Find<float>(Id(kSpeedLadder)).Level();
    if (gold != kGold || juice != kJuice || level != kSpeedLevel) {
        return "it holds gold " + std::to_string(gold) + ", juice " + std::to_string(juice) +
               ", speed level " + std::to_string(level);
    }
    return {};
}

// The game, running headless on the data folder, its output to a file.
pid_t StartGame(const std::string& game, const std::string& data, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncated at each start, so the log holds the output of the latest round only.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they are added: standard output must already be the log when
    // standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {game, "--headless", "--fast", "--data-dir", data};
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn. The list ends with a null pointer, as the call requires.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number and does not report it through errno.
    if (error != 0) {
        throw Engine::Exception("Unable to start " + game + ": " + std::strerror(error));
    }
    return pid;
}

// Waits up to `ms` for the game to end by itself; its wait status, or -1.
int WaitFor(pid_t pid, int pidfd, int ms) {
    // A pidfd turns readable when its process ends, which gives the wait a time limit that waitpid
    // lacks. The waitpid below then reaps the child, so after a status has come back the pid must
    // not be used again.
    pollfd p{pidfd, POLLIN, 0};
    if (::poll(&p, 1, ms) > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    return -1;
}

// Waits up to `ms` for the game to start writing its save.
bool WaitForSaving(int inotify, int ms) {
    pollfd p{inotify, POLLIN, 0};
    // The limit applies to each wait, not to the whole: events for other files start it anew.
    while (::poll(&p, 1, ms) > 0) {
        // The events are read in place through a cast, hence the alignment.
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(inotify, buffer, sizeof(buffer));
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len && std::strcmp(event->name, "main.save.tmp") == 0) {
                return true;
            }
            // The name's length varies and already includes its padding, so header plus len is the
            // distance to the next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: kill_test GAME [ROUNDS] [SEED]\n");
        return 2;
    }
    const std::string gamePath = fs::absolute(argv[1]).string();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoll(argv[3])) : 16u;

    // Has to come before Game is constructed below, which loads assets at once.
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::ScopedLogCapture quiet;
    // The process id keeps runs at the same time out of each other's folders.
    const fs::path work =
        fs::temp_directory_path() / ("bramblewick-kill-" + std::to_string(getpid()));
    fs::remove_all(work);
    const std::string data = (work / "data").string();
    Engine::Application::SetDataFolder(data);
    const std::string save = data + "/main.save", log = (work / "game.log").string();
    Game game;
    WriteStartingSave(game, save);

    std::mt19937 random(seed);
    int failures = 0, whileSaving = 0, duringRun = 0, cleanQuits = 0;
    for (int round = 0; round < rounds; ++round) {
        // The error code overload does not throw when there is no such file, the usual case after
        // a finished save.
        const auto halfWritten = [&] {
            std::error_code ec;
            return fs::last_write_time(save + ".tmp", ec);
        };
        // A half-written file can stay behind from an earlier round; its unchanged time keeps it
        // from being counted again below.
        const auto before = halfWritten();
        const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Set before the game starts, so that no write is missed. The folder is watched because
        // the file may not exist yet, and both events are needed: a leftover file is modified, not
        // created.
        inotify_add_watch(inotify, data.c_str(), IN_CREATE | IN_MODIFY);
        const pid_t pid = StartGame(gamePath, data, log);
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        // Both numbers are drawn in every round, before its outcome is known, so a seed gives the
        // same sequence however the rounds end. Kinds 1 and 2, half of the range, are the kills
        // during a save; the delay runs from 0 to 399 ms.
        const int kind = static_cast<int>(random() % 4);
        const int delay = static_cast<int>(random() % 400);
        std::string how;
        int status = WaitFor(pid, pidfd, delay);
        // The child is already reaped here, so no signal may be sent: its pid could belong to
        // another process by now.
        if (status != -1) {
            how = "it ended by itself";
        } else if (kind == 0) {
            how = "killed after " + std::to_string(delay) + " ms";
            ::kill(pid, SIGKILL);
            ++duringRun;
        } else if (kind == 3) {
            how = "told to quit after " + std::to_string(delay) + " ms";
            ::kill(pid, SIGTERM);
            ++cleanQuits;
        } else {
            // Told to quit, it saves: killed as soon as the save is begun.
            how = "killed while saving, after " + std::to_string(delay) + " ms";
            ::kill(pid, SIGTERM);
            // The result does not matter: if no save is seen to begin, the kill follows all the
            // same.
            WaitForSaving(inotify, 2000);
            ::kill(pid, SIGKILL);
        }
        if (status == -1) {
            status = WaitFor(pid, pidfd, 10000);
        }
        // Still running ten seconds after its signal, so it is killed outright and reaped before
        // the next round uses the folder.
        if (status == -1) {
            ::kill(pid, SIGKILL);
            status = WaitFor(pid, pidfd, 10000);
            how += ", and it did not end";
        }
        ::close(pidfd);
        ::close(inotify);
        if (Engine::FileExists(save + ".tmp") && halfWritten() != before) {
            ++whileSaving;  // the kill came between the start of a save and its rename
        }
        std::string problem = CheckSave(game, save);
        // Told to quit before it listens for that, it goes at once: as good as killed.
        const bool killed =
            WIFSIGNALED(status) && (WTERMSIG(status) == SIGKILL || WTERMSIG(status) == SIGTERM);
        // A problem with the save takes precedence over the way the game ended. The number is the
        // raw wait status, so an exit code of 1 reads as 256.
        if (problem.empty() && !killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            problem = "the game ended with status " + std::to_string(status);
        }
        for (const auto& entry : fs::directory_iterator(data)) {
            if (problem.empty() &&
                entry.path().filename().string().find(".unreadable") != std::string::npos) {
                problem = "the game kept " + entry.path().filename().string() + " aside";
            }
        }
        if (!problem.empty()) {
            ++failures;
            std::printf("round %d (%s): %s\n", round, how.c_str(), problem.c_str());
            std::printf("%s\n", Engine::ReadAllText(log).c_str());
        }
    }
    // The counts need not add up to the rounds: the half-written ones are counted by the file
    // found, whatever the kind of round, and a kill that found no such file may appear in none of
    // them.
    std::printf(
        "kill_test: %d rounds, %d killed while running, %d while a save was half written, %d "
        "quit cleanly; %d saves did not load whole\n",
        rounds, duringRun, whileSaving, cleanQuits, failures);
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}
