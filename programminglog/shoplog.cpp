#include "programminglog/shoplog.h"

#include "document/windows1252.h"
#include "programminglog/runcolumns.h"

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <string_view>

namespace {

// The form of the shop's tables that this version makes and reads.
constexpr int kSchemaVersion = 1;
// The key of the lock under which the first bench makes the tables, so that
// benches starting at once do not make them twice.
constexpr long long kSchemaLockKey = 0x5145'4C4C'4F47; // "QELLOG"
// A server that does not answer is given up on after this many seconds,
// unless the connection string says otherwise.
constexpr const char* kConnectTimeoutSeconds = "5";
// No statement of ours waits longer than this for a lock or the disk.
constexpr const char* kStatementTimeout = "SET statement_timeout = 15000";

constexpr const char* kReadVersion = "SELECT max(version) FROM programming_log_schema";
constexpr const char* kMakeSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(" /* key */ "%KEY%);"
    "CREATE TABLE IF NOT EXISTS programming_log_schema(version integer NOT NULL);"
    "CREATE TABLE IF NOT EXISTS programming_runs("
    " seq bigserial PRIMARY KEY,"
    " uid text NOT NULL UNIQUE,"
    " version bigint NOT NULL,"
    " time_utc text NOT NULL,"
    " user_name text NOT NULL,"
    " host text NOT NULL,"
    " tool text NOT NULL,"
    " port text NOT NULL,"
    " device text NOT NULL,"
    " esn text NOT NULL,"
    " document text NOT NULL,"
    " image_sha256 text NOT NULL,"
    " product text NOT NULL,"
    " result_code integer,"
    " result_text text NOT NULL,"
    " verify text NOT NULL,"
    " duration_ms bigint NOT NULL,"
    " program_version text NOT NULL);"
    "CREATE INDEX IF NOT EXISTS programming_runs_esn ON programming_runs(esn);"
    "CREATE INDEX IF NOT EXISTS programming_runs_image ON programming_runs(image_sha256);"
    "INSERT INTO programming_log_schema(version)"
    " SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM programming_log_schema);"
    "COMMIT;";

// Rows arrive as one JSON array, kept in its order; a row the shop already
// holds is replaced only by a later version of it.
constexpr const char* kStore =
    "INSERT INTO programming_runs(uid, version, time_utc, user_name, host, tool, port, device,"
    " esn, document, image_sha256, product, result_code, result_text, verify, duration_ms,"
    " program_version)"
    " SELECT r.uid, r.version, r.time_utc, r.user_name, r.host, r.tool, r.port, r.device, r.esn,"
    " r.document, r.image_sha256, r.product, r.result_code, r.result_text, r.verify,"
    " r.duration_ms, r.program_version"
    " FROM jsonb_array_elements($1::jsonb) WITH ORDINALITY AS e(row, n),"
    " jsonb_to_record(e.row) AS r(uid text, version bigint, time_utc text, user_name text,"
    " host text, tool text, port text, device text, esn text, document text, image_sha256 text,"
    " product text, result_code integer, result_text text, verify text, duration_ms bigint,"
    " program_version text)"
    " ORDER BY e.n"
    " ON CONFLICT (uid) DO UPDATE SET version = EXCLUDED.version, esn = EXCLUDED.esn,"
    " result_code = EXCLUDED.result_code, result_text = EXCLUDED.result_text,"
    " verify = EXCLUDED.verify, duration_ms = EXCLUDED.duration_ms"
    " WHERE programming_runs.version < EXCLUDED.version";

// ReadRun's columns.
constexpr std::string_view kListColumns =
    "seq, time_utc, user_name, host, tool, port, device, esn, document, image_sha256, product,"
    " result_code, result_text, verify, duration_ms, program_version, uid, version";
constexpr std::string_view kListFilter =
    " FROM programming_runs WHERE ($1 = '' OR esn = $1) AND ($2 = '' OR time_utc >= $2)"
    " AND ($3 = '' OR image_sha256 = $3)";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result Take(PGresult* result) {
    return {result, &PQclear};
}

// libpq's message on one line.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const bool blank = c == '\n' || c == '\t' || c == ' ';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '.'))
        line.pop_back();
    return line.empty() ? std::string("no answer") : line;
}

// libpq's message for the last failure.
std::string Message(const PGconn* connection, const PGresult* result = nullptr) {
    std::string text = result != nullptr ? PQresultErrorMessage(result) : "";
    if (text.empty() && connection != nullptr)
        text = PQerrorMessage(connection);
    return OneLine(text);
}

bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return text.find('\0') == std::string::npos;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// A row's text as the server's UTF-8 takes it: a text that is not UTF-8
// (an ESN's odd bytes, a file name in another encoding) is read as this
// program's one-byte texts are, so that nothing a bench sends is refused.
std::string ShopText(const std::string& text) {
    if (IsUtf8(text))
        return text;
    std::string converted;
    for (const char c : DocumentTextToUtf8(text))
        converted += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
    return converted;
}

// The one row of a single-row result, as ReadRun reads it.
struct ListedRow {
    const PGresult* Result;
    std::string Text(int column) const { return PQgetvalue(Result, 0, column); }
    std::int64_t Integer(int column) const { return std::stoll(Text(column)); }
    bool IsNull(int column) const { return PQgetisnull(Result, 0, column) != 0; }
};

} // namespace

ShopLog::ShopLog(std::string conninfo) : conninfo_(std::move(conninfo)) {}

ShopLog::~ShopLog() {
    PQfinish(connection_);
}

bool ShopLog::Failed(const std::string& what) {
    problem_ = what;
    return false;
}

bool ShopLog::Connect() {
    if (connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK && ready_)
        return true;
    if (connection_ != nullptr) {
        PQfinish(connection_);
        connection_ = nullptr;
        ready_ = false;
    }
    // The preferences name the server; its password stays in libpq's own
    // files, which only their user may read.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo_.c_str(), &error);
    if (options == nullptr) {
        const std::string reason = OneLine(error != nullptr ? error : "out of memory");
        PQfreemem(error);
        return Failed("its connection string (shop-log=) cannot be read: " + reason);
    }
    bool password = false;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option)
        password |= std::string_view(option->keyword) == "password" && option->val != nullptr &&
                    *option->val != '\0';
    PQconninfoFree(options);
    if (password)
        return Failed("its connection string (shop-log=) holds a password; keep the password in "
                      "libpq's password file (~/.pgpass) or a service file instead");
    // Earlier keywords are overridden by those of the connection string.
    const std::array<const char*, 4> keys{"connect_timeout", "application_name", "dbname", nullptr};
    const std::array<const char*, 4> values{kConnectTimeoutSeconds, "quarvelin", conninfo_.c_str(),
                                            nullptr};
    connection_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (connection_ == nullptr)
        return Failed("out of memory");
    if (PQstatus(connection_) != CONNECTION_OK)
        return Failed(Message(connection_));
    if (PQsetClientEncoding(connection_, "UTF8") != 0)
        return Failed(Message(connection_));
    if (const Result set = Take(PQexec(connection_, kStatementTimeout));
        PQresultStatus(set.get()) != PGRES_COMMAND_OK)
        return Failed(Message(connection_, set.get()));
    // The tables are made on first use, under a lock, by a bench that may.
    Result version = Take(PQexec(connection_, kReadVersion));
    if (PQresultStatus(version.get()) != PGRES_TUPLES_OK) {
        std::string make = kMakeSchema;
        make.replace(make.find("%KEY%"), 5, std::to_string(kSchemaLockKey));
        const Result made = Take(PQexec(connection_, make.c_str()));
        if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
            const std::string reason = Message(connection_, made.get());
            Take(PQexec(connection_, "ROLLBACK"));
            return Failed("its tables cannot be made: " + reason);
        }
        version = Take(PQexec(connection_, kReadVersion));
        if (PQresultStatus(version.get()) != PGRES_TUPLES_OK)
            return Failed(Message(connection_, version.get()));
    }
    const int found =
        PQgetisnull(version.get(), 0, 0) != 0 ? 0 : std::atoi(PQgetvalue(version.get(), 0, 0));
    if (found > kSchemaVersion)
        return Failed("its tables are of a later version (" + std::to_string(found) +
                      ") than this program reads (" + std::to_string(kSchemaVersion) +
                      "); update this bench's program");
    ready_ = true;
    return true;
}

bool ShopLog::Store(std::span<const LogEntry> rows) {
    if (rows.empty())
        return true;
    if (!Connect())
        return false;
    nlohmann::json batch = nlohmann::json::array();
    for (const LogEntry& row : rows) {
        batch.push_back({{"uid", row.Uid},
                         {"version", row.Version},
                         {"time_utc", ShopText(row.TimeUtc)},
                         {"user_name", ShopText(row.User)},
                         {"host", ShopText(row.Host)},
                         {"tool", ShopText(row.Tool)},
                         {"port", ShopText(row.Port)},
                         {"device", ShopText(row.Device)},
                         {"esn", ShopText(row.Esn)},
                         {"document", ShopText(row.Document)},
                         {"image_sha256", ShopText(row.ImageSha256)},
                         {"product", ShopText(row.Product)},
                         {"result_code", row.ResultCode ? nlohmann::json(*row.ResultCode)
                                                        : nlohmann::json(nullptr)},
                         {"result_text", ShopText(row.ResultText)},
                         {"verify", ShopText(row.Verify)},
                         {"duration_ms", row.DurationMs},
                         {"program_version", ShopText(row.ProgramVersion)}});
    }
    const std::string json = batch.dump();
    const char* parameters[] = {json.c_str()};
    const Result stored =
        Take(PQexecParams(connection_, kStore, 1, nullptr, parameters, nullptr, nullptr, 0));
    if (PQresultStatus(stored.get()) != PGRES_COMMAND_OK) {
        ready_ = PQstatus(connection_) == CONNECTION_OK && ready_;
        return Failed(Message(connection_, stored.get()));
    }
    problem_.clear();
    return true;
}

bool ShopLog::ForEach(const LogFilter& filter, const std::function<void(const LogEntry&)>& row) {
    if (!Connect())
        return false;
    // The last rows are the highest numbers, listed oldest first again; all
    // of them are read in order from the table's key, unsorted.
    std::string sql = "SELECT " + std::string(kListColumns) + std::string(kListFilter);
    if (filter.Last > 0)
        sql = "SELECT * FROM (" + sql + " ORDER BY seq DESC LIMIT " + std::to_string(filter.Last) +
              ") AS last ORDER BY seq";
    else
        sql += " ORDER BY seq";
    const std::string esn = ShopText(filter.Esn);
    const char* parameters[] = {esn.c_str(), filter.Since.c_str(), filter.ImageSha256.c_str()};
    if (PQsendQueryParams(connection_, sql.c_str(), 3, nullptr, parameters, nullptr, nullptr, 0) ==
        0)
        return Failed(Message(connection_));
    PQsetSingleRowMode(connection_);
    LogEntry entry;
    bool listed = false;
    std::string failure;
    for (;;) {
        const Result result = Take(PQgetResult(connection_));
        if (result == nullptr)
            break;
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_SINGLE_TUPLE) {
            ReadRun(ListedRow{result.get()}, entry);
            row(entry);
        } else if (status == PGRES_TUPLES_OK) {
            listed = true;
        } else if (failure.empty()) {
            failure = Message(connection_, result.get());
        }
    }
    if (!listed)
        return Failed(failure.empty() ? Message(connection_) : failure);
    problem_.clear();
    return true;
}
