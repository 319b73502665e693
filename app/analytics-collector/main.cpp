// analytics-collector: the studio's endpoint for the game's analytics
// batches. See --help.
#include <pthread.h>
#include <signal.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "app/analytics-collector/Collector.h"

namespace {

// Runs the collector from start to stop. The command line and environment become an Options, from
// which main builds the accepted keys, the store and then the server that takes over both. A wrong
// command line exits with 2 before anything is opened, a failure while starting returns 1 and a
// stop by signal returns 0. The main thread stays in Run while a second one waits for the signal
// and calls Stop; the totals are printed once Run has returned.
constexpr const char* kHelp =
    R"(analytics-collector: takes the game's analytics batches and keeps each event once.

  --host ADDR         the address to listen on (127.0.0.1)
  --port N            the port (8421; 0 takes a free one); batches go to
                      POST http://ADDR:N/events
  --sqlite FILE       keep events in this SQLite file (the default:
                      analytics-events.sqlite in the current folder)
  --postgres CONN     keep them in PostgreSQL instead: a libpq connection
                      string ("host=/run/postgresql dbname=analytics") or a
                      postgresql:// address; BRAMBLEWICK_COLLECTOR_POSTGRES
                      serves as well and keeps a password off the command line
  --keys FILE         the project keys a batch may carry, one a line, read
                      at start: a changed file counts after a restart
  --body-limit BYTES  a larger body is refused with 413 (1048576)
  --threads N         requests answered at once (8)
  --quiet             no line for each refused request
  --help              this text

The keys may also come from BRAMBLEWICK_COLLECTOR_KEYS (separated by commas);
there is no built-in key, and without one the collector does not start.
SIGTERM or SIGINT stops it once the requests in flight are answered.
)";

// An empty postgres string selects SQLite, and an empty keysFile means no file is read.
struct Options {
    Collector::Settings settings;
    std::string sqlite = "analytics-events.sqlite";
    std::string postgres;
    std::string keysFile;
};

[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "analytics-collector: %s (see --help)\n", why.c_str());
    std::exit(2);
}

// Takes the whole text as a decimal number within both bounds, or ends the program through Refuse.
// For --port, "80x" fails because end stops at the x, an empty text because end never moves, and
// 70000 because it is over 65535. The minus sign is checked by hand, since strtoull accepts "-1"
// and wraps it to a huge value.
size_t Number(const std::string& option, const char* text, size_t least, size_t most) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < least ||
        value > most) {
        Refuse(
            fmt::format("{} takes a number from {} to {}, not \"{}\"", option, least, most, text));
    }
    return static_cast<size_t>(value);
}

Options Read(int argc, char** argv) {
    Options options;
    // Read before the arguments, so that --postgres replaces the environment's value.
    if (const char* postgres = std::getenv("BRAMBLEWICK_COLLECTOR_POSTGRES")) {
        options.postgres = postgres;
    }
    bool sqliteGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        }
        // Options without a value must be handled above the check for a following argument, or
        // they would be refused in last place.
        if (option == "--quiet") {
            options.settings.quiet = true;
            continue;
        }
        if (i + 1 >= argc) {
            Refuse(option.rfind("--", 0) == 0 ? option + " needs a value"
                                              : "unknown argument \"" + option + "\"");
        }
        const char* value = argv[++i];
        if (option == "--host") {
            options.settings.host = value;
        } else if (option == "--port") {
            options.settings.port = static_cast<int>(Number(option, value, 0, 65535));
        } else if (option == "--sqlite") {
            options.sqlite = value;
            sqliteGiven = true;
        } else if (option == "--postgres") {
            options.postgres = value;
        } else if (option == "--keys") {
            options.keysFile = value;
        } else if (option == "--body-limit") {
            options.settings.bodyLimit = Number(option, value, 1024, size_t{1} << 30);
        } else if (option == "--threads") {
            options.settings.threads = Number(option, value, 1, 256);
        } else {
            Refuse("unknown option \"" + option + "\"");
        }
    }
    // The sqlite path has a default and so cannot show whether it was asked for; hence the flag. A
    // connection string from the environment conflicts with --sqlite just as the option does.
    if (sqliteGiven && !options.postgres.empty()) {
        Refuse("--sqlite and --postgres name two stores; give one");
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Read(argc, argv);

    // The signals that stop it are taken by one thread, never in a handler.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    // Must come before any thread starts: new threads inherit the mask, and one left unblocked
    // could take the signal and end the process by its default action. A signal that arrives
    // during startup stays pending until sigwait collects it.
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    // A client that hangs up mid-answer is not a reason to end.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Collector::Server> server;
    try {
        std::vector<std::string> keys;
        if (!options.keysFile.empty()) {
            keys = Collector::Keys::FromFile(options.keysFile);
        }
        if (const char* text = std::getenv("BRAMBLEWICK_COLLECTOR_KEYS")) {
            for (auto& key : Collector::Keys::FromText(text)) {
                // Keys from the environment add to those from the file; neither source replaces
                // the other.
                keys.push_back(std::move(key));
            }
        }
        Collector::Keys accepted(std::move(keys));
        auto store = options.postgres.empty()
                         ? Collector::OpenSqliteStore(options.sqlite)
                         : Collector::OpenPostgresStore(options.postgres, options.settings.threads);
        server = std::make_unique<Collector::Server>(options.settings, std::move(accepted),
                                                     std::move(store));
        // The port printed below is the one Bind returns, not the one in the settings, which may
        // be 0 for a free one.
        const int port = server->Bind();
        std::printf("analytics-collector: listening on http://%s:%d/events, keeping events in %s\n",
                    options.settings.host.c_str(), port, server->Store().Describe().c_str());
        // Stdout is usually fully buffered when it is a pipe or a file; without the flush, whoever
        // waits for this line might not see it until the exit.
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "analytics-collector: %s\n", e.what());
        return 1;
    }

    // Uses stopping and server by reference, so it has to be joined before main returns and
    // destroys them.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server->Stop();
    });
    server->Run();
    const Collector::Counts counts = server->CountsSoFar();
    std::printf(
        "analytics-collector: stopped; %zu batches, %zu events stored, %zu sent again, "
        "%zu refused for their key, %zu malformed, %zu too large, %zu while the store was away\n",
        counts.batches, counts.stored, counts.duplicates, counts.unauthorized, counts.malformed,
        counts.tooLarge, counts.unavailable);
    std::fflush(stdout);
    // Run ends only through a signal, which the stopper took.
    stopper.join();
    return 0;
}
