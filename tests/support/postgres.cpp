/*
 * Builds a private PostgreSQL cluster for a test run and drives it through the server's own
 * command-line programs. The constructor finds the newest installed server, makes a unique
 * temporary folder, and writes the password both for initdb and as a libpq password file. It then
 * runs initdb, appends socket-only settings, starts the server and creates the database the tests
 * use; any failing step leaves its reason in problem_ and returns. Every server program goes
 * through AsServerUser, which runs it as an ordinary user under root and keeps its output for the
 * message. Sql runs psql on ConnInfo's socket and returns its text.
 */
#include "support/postgres.h"

#include "support/environment.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The ordinary user the server runs as when the tests are root's.
constexpr uid_t kNobody = 65534;
constexpr const char* kUser = "quarvelin";
constexpr const char* kPassword = "bench-secret-7";

// The tests' temporary folder (the benchmarks use the system's).
fs::path TemporaryFolder() {
    // A TEST_TMPDIR that is set but empty counts as unset, so an empty value never yields a
    // relative path.
    const char* tests = std::getenv("TEST_TMPDIR");
    return tests != nullptr && *tests != '\0' ? fs::path(tests) : fs::temp_directory_path();
}

// The newest Debian PostgreSQL server installed.
fs::path ServerPrograms() {
    fs::path newest;
    std::error_code error;
    // Each folder name under the server root is read as a number, and the highest one that holds
    // bin/initdb wins: folders 13 and 15, both with initdb, give .../15/bin. The error code keeps
    // a missing root from throwing and leaves the result empty.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
        if (fs::exists(entry.path() / "bin" / "initdb") &&
            (newest.empty() || std::stoi(entry.path().filename().string()) >
                                   std::stoi(newest.parent_path().filename().string())))
            newest = entry.path() / "bin";
    // An empty path tells the constructor that no server is installed.
    return newest;
}

// Single quotes keep spaces in a path from splitting the shell command.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string Output(const std::string& command) {
    std::string output;
    // popen runs the command through the shell; the unique_ptr closes the pipe with pclose on
    // every return.
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    // Reads until fread returns 0 at the end of the command's output; if popen fails the result is
    // empty, the same as for a command that printed nothing.
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), read);
    return output;
}

} // namespace

PostgresServer::PostgresServer() : bin_(ServerPrograms()) {
    if (bin_.empty()) {
        problem_ = "no PostgreSQL server is installed (Debian's package postgresql)";
        return;
    }
    // mkdtemp replaces the six X's in place with a unique suffix and creates the folder, so tests
    // running at once each get their own cluster.
    std::string pattern = (TemporaryFolder() / "zelpg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "cannot make a folder for the server";
        return;
    }
    folder_ = pattern;
    // initdb's --pwfile reads the superuser password from this file.
    std::ofstream(folder_ / "password") << kPassword << "\n";
    // libpq refuses a password file that others may read.
    const fs::path passfile = folder_ / "pgpass";
    std::ofstream(passfile) << "*:*:*:" << kUser << ":" << kPassword << "\n";
    ::chmod(passfile.c_str(), 0600);
    // Set in this process's environment so that psql and the other programs started later find the
    // password file.
    SetEnv("PGPASSFILE", passfile.string());
    // Under root, initdb runs as the ordinary user and writes into the folder, so the folder and
    // the password file it reads must belong to that user.
    if (::geteuid() == 0) {
        if (::chown(folder_.c_str(), kNobody, kNobody) != 0 ||
            ::chown((folder_ / "password").c_str(), kNobody, kNobody) != 0) {
            problem_ = "cannot give the server's folder to its user";
            return;
        }
    }
    // With scram-sha-256 every connection needs the password; --no-sync skips flushing to disk,
    // which a throwaway cluster does not need.
    if (!AsServerUser(Quoted(bin_ / "initdb") + " -D " + Quoted(folder_ / "data") + " -U " + kUser +
                      " --auth=scram-sha-256 --pwfile=" + Quoted(folder_ / "password") +
                      " -E UTF8 --locale=C.UTF-8 --no-sync"))
        return;
    // Only the socket in the folder; no TCP port, so that servers of tests
    // running at once never meet.
    std::ofstream(folder_ / "data" / "postgresql.conf", std::ios::app)
        << "listen_addresses = ''\n"
        << "unix_socket_directories = '" << folder_.string() << "'\n"
        << "fsync = off\nmax_connections = 40\n";
    // Start sets running_, which tells the destructor whether a server must be stopped.
    if (!Start())
        return;
    // Its answer is not checked here; the SELECT 1 that follows is what proves the database can be
    // reached.
    Sql("CREATE DATABASE shop");
    // With -XAtq psql prints just the value, so a working server answers exactly "1" and a
    // newline; anything else, such as an error message, becomes problem_.
    if (const std::string answer = Sql("SELECT 1"); answer != "1\n")
        problem_ = "cannot reach the database: " + answer;
}

PostgresServer::~PostgresServer() {
    // Immediate mode ends the server without a clean shutdown, which is enough because its folder
    // is deleted next.
    if (running_)
        AsServerUser(Quoted(bin_ / "pg_ctl") + " -D " + Quoted(folder_ / "data") +
                     " -m immediate -w stop");
    // The error_code overload keeps remove_all from throwing inside a destructor.
    std::error_code error;
    if (!folder_.empty())
        fs::remove_all(folder_, error);
}

bool PostgresServer::AsServerUser(const std::string& command) {
    // setpriv switches to user and group 65534 and drops the supplementary groups before running
    // the command.
    const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                                              "-- "
                                            : "";
    const fs::path log = folder_ / "command.log";
    // Output and errors both go to command.log, which each call overwrites, so problem_ gets only
    // the text of the command that failed.
    const int status = std::system((as + command + " >" + Quoted(log) + " 2>&1").c_str());
    if (status == 0)
        return true;
    std::ifstream in(log);
    problem_ = command + " failed: " + std::string(std::istreambuf_iterator<char>(in), {});
    return false;
}

bool PostgresServer::Start() {
    // -w makes pg_ctl wait, for up to 60 seconds (-t 60), until the server accepts connections.
    running_ = AsServerUser(Quoted(bin_ / "pg_ctl") + " -D " + Quoted(folder_ / "data") + " -l " +
                            Quoted(folder_ / "server.log") + " -w -t 60 start");
    return running_;
}

bool PostgresServer::Stop() {
    const bool stopped = AsServerUser(Quoted(bin_ / "pg_ctl") + " -D " + Quoted(folder_ / "data") +
                                      " -m fast -w stop");
    // A failed stop leaves running_ true, so the destructor still tries to stop the server.
    running_ = !stopped;
    return stopped;
}

std::string PostgresServer::ConnInfo(const std::string& database) const {
    // No port and no password: host is the socket folder, and libpq takes the password from
    // PGPASSFILE.
    return "host=" + folder_.string() + " dbname=" + database + " user=" + kUser;
}

std::string PostgresServer::Sql(const std::string& sql) const {
    const std::string psql = (bin_ / "psql").string();
    // CREATE DATABASE connects to the postgres database because shop may not exist yet; everything
    // else goes to shop. -X skips psqlrc, -A and -t print unaligned rows without headers, -q hides
    // notices, and 2>&1 makes errors part of the returned text.
    return Output(Quoted(psql) + " -XAtq \"" +
                  ConnInfo(sql.starts_with("CREATE DATABASE") ? "postgres" : "shop") + "\" -c \"" +
                  sql + "\" 2>&1");
}
