/*
 * Runs a private PostgreSQL server through shell commands and hands out databases on it. The
 * constructor makes the folder, runs initdb, calls Start and leaves a background loop that
 * outlives the program. Data, socket and logs all sit under _folder, so that path is all
 * Connection needs to find the server. NewDatabase needs the server up: between Stop and Start it
 * throws.
 */
#include "tests/support/PostgresCluster.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <libpq-fe.h>

namespace Testing {

namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

// Keeps the last 2000 bytes, where a failing tool's final message stands. A file that cannot be
// opened gives an empty text.
std::string Tail(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

// The static is built on the first call and destroyed at normal exit. If its constructor throws,
// the next call tries again.
PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/bramblewick-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        throw std::runtime_error("no temporary folder for the PostgreSQL cluster");
    }
    _folder = pattern;
    // The folder changes owner before the first Run, because from then on commands run as nobody
    // and must write into it.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(_folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            throw std::runtime_error("the cluster's folder cannot be given to the user nobody");
        }
        _asUser = "runuser -u nobody -- ";
    }
    // No sync of the new cluster's files: it lives for one test program.
    Run(std::string(kBin) + "/initdb -D " + _folder + "/data -A trust -U collector -E UTF8 " +
            "--no-sync --no-instructions >" + _folder + "/initdb.log 2>&1",
        "initdb");
    Start();
    // Should this program die without its destructors, the server goes too.
    const std::string watcher = "(while kill -0 " + std::to_string(getpid()) +
                                " 2>/dev/null; do sleep 1; done; " + _asUser + kBin +
                                "/pg_ctl -D " + _folder + "/data -m immediate stop; rm -rf " +
                                _folder + ") >/dev/null 2>&1 &";
    // The trailing & lets the shell return at once, so this status tells only whether the loop was
    // launched. In the loop, kill -0 sends no signal; it just tests once a second whether this
    // process still exists.
    if (std::system(watcher.c_str()) != 0) {
        throw std::runtime_error("the cluster's watcher did not start");
    }
}

PostgresCluster::~PostgresCluster() {
    // Calls std::system directly because Run throws, which a destructor must not do. The -w waits
    // for the server to end before its folder is removed.
    const std::string stop =
        _asUser + kBin + "/pg_ctl -D " + _folder + "/data -m immediate -w stop >/dev/null 2>&1";
    (void)std::system(stop.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

// The name in `what` also picks the log: "initdb" reads initdb.log in the folder. Each command
// must therefore send its output to that file, or the error text will lack the cause.
void PostgresCluster::Run(const std::string& command, const std::string& what) const {
    if (std::system((_asUser + command).c_str()) != 0) {
        throw std::runtime_error(what + " failed:\n" + Tail(_folder + "/" + what + ".log"));
    }
}

// The server writes to server.log, while pg_ctl's own output goes to pg_ctl.log, the one Run
// quotes. With -w, the call returns only once startup has finished or failed.
void PostgresCluster::Start() {
    Run(std::string(kBin) + "/pg_ctl -D " + _folder + "/data -l " + _folder + "/server.log -w " +
            "-o \"-c listen_addresses='' -c unix_socket_directories=" + _folder +
            " -c max_connections=40 -c shared_buffers=16MB\" start >" + _folder +
            "/pg_ctl.log 2>&1",
        "pg_ctl");
}

void PostgresCluster::Stop() {
    // Fast mode disconnects open clients instead of waiting for them. The data folder stays, so
    // Start brings the same databases back.
    Run(std::string(kBin) + "/pg_ctl -D " + _folder + "/data -m fast -w stop >" + _folder +
            "/pg_ctl.log 2>&1",
        "pg_ctl");
}

// libpq takes a host that begins with a slash as the folder of a Unix socket.
std::string PostgresCluster::Connection(const std::string& database) const {
    return "host=" + _folder + " user=collector dbname=" + database;
}

std::string PostgresCluster::NewDatabase() {
    const std::string name = "test" + std::to_string(++_databases);
    // CREATE DATABASE needs a session in some existing database, and initdb always makes
    // "postgres".
    PGconn* connection = PQconnectdb(Connection("postgres").c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        // PQfinish is due even when connecting failed.
        const std::string why = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("the cluster cannot be reached: " + why);
    }
    PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
    const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQclear for the same reason; it is empty when the command succeeded.
    const std::string why = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    if (!made) {
        throw std::runtime_error("no database " + name + ": " + why);
    }
    return Connection(name);
}

}  // namespace Testing
