// A real PostgreSQL server of the tests' own: Debian's server made with
// initdb in a temporary folder, listening only on a Unix socket inside it,
// with a password that libpq reads from a password file (PGPASSFILE, set in
// this process so that the programs it starts use it too). When the tests
// run as root, the server runs as an ordinary user, as PostgreSQL requires.
#pragma once

#include <filesystem>
#include <string>

class PostgresServer {
  public:
    // Makes the cluster and its database "shop", and starts the server;
    // `Problem` says what failed.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    const std::string& Problem() const { return problem_; }
    // A libpq connection string to the database `database`, without its
    // password.
    std::string ConnInfo(const std::string& database = "shop") const;
    // The folder of the socket (and the cluster): a "host" with nothing
    // listening beside it is easy to make from it.
    const std::filesystem::path& Folder() const { return folder_; }

    // Stops the server (as an administrator would, its sessions ended) and
    // starts it again.
    bool Stop();
    bool Start();
    // One SQL statement through psql; its rows, one a line, columns apart by
    // '|'.
    std::string Sql(const std::string& sql) const;

  private:
    // Runs a server program as the server's user; false with `problem_` set
    // when it fails.
    bool AsServerUser(const std::string& command);

    std::filesystem::path folder_;
    std::filesystem::path bin_;
    std::string problem_;
    bool running_ = false;
};
