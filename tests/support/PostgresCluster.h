#pragma once

#include <string>

namespace Testing {

// A throwaway PostgreSQL server of the test program's own: a cluster made
// with initdb in a temporary folder, listening only on a socket in that
// folder (no port to clash with), stopped and removed when the program
// ends (and, should the program die, by a watcher shortly after). initdb
// and the server refuse to run as root, so as root they run as "nobody".
// Made on first use: one cluster for the whole program, a database per test.
class PostgresCluster {
public:
    static PostgresCluster& Shared();

    // A new, empty database, as a libpq connection string.
    std::string NewDatabase();
    // Stops the server (a store that has lost it) and starts it again.
    void Stop();
    void Start();

    const std::string& Folder() const { return _folder; }

private:
    PostgresCluster();
    ~PostgresCluster();
    std::string Connection(const std::string& database) const;
    void Run(const std::string& command, const std::string& what) const;

    std::string _folder;
    std::string _asUser;  // "runuser -u nobody -- " as root, else empty
    int _databases = 0;
};

}  // namespace Testing
