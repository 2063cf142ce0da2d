/*
 * Records each board programmed as one row of a local SQLite table. Begin inserts the row as
 * unfinished, NoteEsn and Finish update it, and every change raises its version. SendToShop copies
 * rows whose sent mark is below their version to the ShopLog in batches, then raises the mark.
 * ForEach lists from the shop first when one is set, else through a read-only connection, and
 * falls back to reading the database file alone when that connection cannot read. The first local
 * failure is kept in problem_, and Open refuses to try again after it.
 */
#include "programminglog/programminglog.h"

#include "programminglog/runcolumns.h"
#include "programminglog/shoplog.h"

#include "document/records.h"
#include "document/windows1252.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "ports/ports.h"
#include "programming/sha256.h"
#include "resources/version.h"

#include <sqlite3.h>

#include <cctype>
#include <system_error>
#include <thread>

namespace {

// A boundary on every wait for another writer: the log must not hold a
// board's run up.
constexpr int kBusyTimeoutMs = 2000;

// Every statement uses IF NOT EXISTS, so running it on each Open leaves an existing log as it is.
// The two indexes serve SelectRuns' ESN and image filters. result_code may be NULL: Begin leaves
// it unset and only Finish writes it.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS runs("
                                " id INTEGER PRIMARY KEY,"
                                " time_utc TEXT NOT NULL,"
                                " user TEXT NOT NULL,"
                                " host TEXT NOT NULL,"
                                " tool TEXT NOT NULL,"
                                " port TEXT NOT NULL,"
                                " device TEXT NOT NULL,"
                                " esn TEXT NOT NULL DEFAULT '',"
                                " document TEXT NOT NULL,"
                                " image_sha256 TEXT NOT NULL,"
                                " product TEXT NOT NULL,"
                                " result_code INTEGER,"
                                " result_text TEXT NOT NULL,"
                                " verify TEXT NOT NULL DEFAULT '',"
                                " duration_ms INTEGER NOT NULL DEFAULT 0,"
                                " program_version TEXT NOT NULL);"
                                "CREATE INDEX IF NOT EXISTS runs_esn ON runs(esn);"
                                "CREATE INDEX IF NOT EXISTS runs_image ON runs(image_sha256);";

// What the log's first form lacks, added once (PRAGMA user_version counts the
// steps made): each row's id for the shop's log, how often it changed, and
// which of its versions the shop has.
constexpr int kLogVersion = 1;
// Rows that already exist get a NULL uid (SendToShop gives them one), version 1 and sent 0, so all
// of them count as unsent. The partial index holds only rows with sent < version, the rows
// CountUnsent and SendToShop select. Setting user_version in the same script, inside Migrate's
// transaction, keeps the ALTERs from running twice.
constexpr const char* kToVersion1 =
    "ALTER TABLE runs ADD COLUMN uid TEXT;"
    "ALTER TABLE runs ADD COLUMN version INTEGER NOT NULL DEFAULT 1;"
    "ALTER TABLE runs ADD COLUMN sent INTEGER NOT NULL DEFAULT 0;"
    "CREATE UNIQUE INDEX runs_uid ON runs(uid);"
    "CREATE INDEX runs_unsent ON runs(id) WHERE sent < version;"
    "PRAGMA user_version = 1;";

// A new row's id: 128 random bits, so that the rows of every bench of a shop
// never meet.
constexpr const char* kNewUid = "lower(hex(randomblob(16)))";

// How long a shop's log that failed is left alone before a run tries again.
constexpr auto kShopRetryAfter = std::chrono::seconds(30);
// How many rows go to the shop in one transaction.
constexpr std::size_t kSendBatch = 500;

// Runs `attempt` again while another connection holds the database, up to
// the busy timeout: the busy handler does not cover every such moment (a new
// database turned to WAL by several processes at once answers "locked").
template <typename Attempt> int WhileBusy(Attempt attempt) {
    // A result other than busy or locked returns at once. A busy one is retried every 10 ms, about
    // 200 tries within the 2000 ms, and the last busy result is returned as it is once the
    // deadline has passed.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const int result = attempt();
        if ((result != SQLITE_BUSY && result != SQLITE_LOCKED) ||
            std::chrono::steady_clock::now() >= deadline)
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A prepared statement, finalised when it goes.
class Statement {
  public:
    // A failed prepare leaves statement_ null, which Ready reports. sqlite3_finalize of a null
    // statement does nothing, so the destructor needs no check.
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ready() const { return statement_ != nullptr; }
    // With SQLITE_TRANSIENT SQLite copies the text, so the bound string may be a temporary, such
    // as std::string(kNotFinished) in Begin.
    void Bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    // One step, tried again while the database is busy.
    int Step() {
        // A busy step resets the statement before WhileBusy tries again. The retry then starts the
        // statement anew, and its bindings are kept.
        return WhileBusy([this] {
            const int result = sqlite3_step(statement_);
            if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
                sqlite3_reset(statement_);
            return result;
        });
    }
    // A NULL column reads as an empty string.
    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(statement_, column);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    void Reset() { sqlite3_reset(statement_); }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

// A file's name as an SQLite URI: file:/path with every byte outside the
// unreserved ones percent-encoded.
std::string FileUri(const std::filesystem::path& file) {
    // Example: "/data/my log.sqlite" becomes "file:/data/my%20log.sqlite", and "C:/x" becomes
    // "file:/C:/x". Encoding every other byte keeps a '?' or '#' in a file name from being read as
    // the URI's query or fragment.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    std::string path = std::filesystem::absolute(file).generic_string();
    if (!path.starts_with('/'))
        path.insert(path.begin(), '/'); // C:/... on Windows
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 ||
            std::string_view("/-._~:").find(c) != std::string_view::npos) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

// Runs `work` in one write transaction, committed when it gives SQLITE_OK
// and rolled back otherwise; other writers wait for it.
template <typename Work> int InTransaction(sqlite3* db, Work work) {
    // BEGIN IMMEDIATE takes the write lock at the start, so another writer makes BEGIN busy rather
    // than a step in the middle of the work. A BEGIN that fails returns with nothing to roll back.
    // If the work or the COMMIT fails, the transaction is rolled back and that first failure is
    // returned.
    int result = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        return result;
    result = work();
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

// Brings the log's form up to date; a log of a later form is left as it is.
int Migrate(sqlite3* db) {
    // user_version is read inside the write transaction. When two processes migrate at once, the
    // second reads it after the first has committed and sees 1, so the ALTERs run once. Any value
    // of 1 or above changes nothing.
    return InTransaction(db, [db] {
        Statement version(db, "PRAGMA user_version");
        const int step = version.Ready() ? version.Step() : sqlite3_errcode(db);
        if (step != SQLITE_ROW)
            return step;
        return version.Integer(0) < kLogVersion
                   ? sqlite3_exec(db, kToVersion1, nullptr, nullptr, nullptr)
                   : SQLITE_OK;
    });
}

// Notes that the shop holds each of `rows` in the version read.
int MarkSent(sqlite3* db, const std::vector<LogEntry>& rows) {
    // WhileBusy around the whole transaction retries a busy BEGIN. The condition sent < ?1 never
    // lowers a mark. A row that NoteEsn or Finish raised after it was read stays unsent: read at
    // version 2 and raised to 3, it gets sent = 2, and 2 < 3.
    return WhileBusy([db, &rows] {
        return InTransaction(db, [db, &rows] {
            Statement mark(db, "UPDATE runs SET sent = ?1 WHERE id = ?2 AND sent < ?1");
            if (!mark.Ready())
                return sqlite3_errcode(db);
            for (const LogEntry& entry : rows) {
                mark.Bind(1, entry.Version);
                mark.Bind(2, entry.Id);
                if (const int step = mark.Step(); step != SQLITE_DONE)
                    return step;
                mark.Reset();
            }
            return SQLITE_OK;
        });
    });
}

// Whether the log's WAL holds nothing: no run was left there uncopied.
bool WalIsEmpty(const std::filesystem::path& file) {
    // The WAL is the file name plus "-wal". A missing WAL or one of size 0 counts as empty. A size
    // that cannot be read comes back from file_size as (uintmax_t)-1, which counts as not empty.
    std::error_code error;
    const auto wal = std::filesystem::path(file.string() + "-wal");
    return !std::filesystem::exists(wal, error) || std::filesystem::file_size(wal, error) == 0;
}

// Does not check bounds: the caller makes sure from + count is within the text, as IsLogDate does
// by checking the size first.
bool Digits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    return true;
}

} // namespace

// There are 16 names, in LogColumns' order. uid and version are not among them.
std::vector<std::string> LogColumnNames() {
    return {"id",          "time_utc", "user",        "host",           "tool",    "port",
            "device",      "esn",      "document",    "image_sha256",   "product", "result_code",
            "result_text", "verify",   "duration_ms", "program_version"};
}

// A run with no result code gets an empty field.
std::vector<std::string> LogColumns(const LogEntry& entry) {
    return {std::to_string(entry.Id),
            entry.TimeUtc,
            entry.User,
            entry.Host,
            entry.Tool,
            entry.Port,
            entry.Device,
            entry.Esn,
            entry.Document,
            entry.ImageSha256,
            entry.Product,
            entry.ResultCode ? std::to_string(*entry.ResultCode) : std::string(),
            entry.ResultText,
            entry.Verify,
            std::to_string(entry.DurationMs),
            entry.ProgramVersion};
}

// Only the form is checked, digit by digit, not the ranges. "2026-12-11" (10 characters) and
// "2026-12-11T15:40:02Z" (20) pass; any other length fails.
bool IsLogDate(const std::string& text) {
    const bool date = text.size() >= 10 && Digits(text, 0, 4) && text[4] == '-' &&
                      Digits(text, 5, 2) && text[7] == '-' && Digits(text, 8, 2);
    if (!date)
        return false;
    if (text.size() == 10)
        return true;
    return text.size() == 20 && text[10] == 'T' && Digits(text, 11, 2) && text[13] == ':' &&
           Digits(text, 14, 2) && text[16] == ':' && Digits(text, 17, 2) && text[19] == 'Z';
}

std::filesystem::path ProgrammingLog::DefaultLocation() {
    return FileIn(UserDataDirectory(), "programming-log.sqlite");
}

// An empty connection string leaves shop_ null, and every shop step is then skipped.
ProgrammingLog::ProgrammingLog(std::filesystem::path file, const std::string& shopLog)
    : file_(std::move(file)),
      shop_(shopLog.empty() ? nullptr : std::make_unique<ShopLog>(shopLog)) {}

// Either connection may be null; sqlite3_close(nullptr) does nothing.
ProgrammingLog::~ProgrammingLog() {
    sqlite3_close(db_);
    sqlite3_close(reader_);
}

// Unlike Failed, this keeps the latest problem. It also records the time for SendToShopSoon's
// wait, and returns false so that callers can return its result.
bool ProgrammingLog::ShopFailed(const std::string& what) {
    shopProblem_ = what;
    shopFailedAt_ = std::chrono::steady_clock::now();
    return false;
}

// Only the first problem is kept, with the current connection's SQLite message appended. Later
// failures still return false but change nothing.
bool ProgrammingLog::Failed(const std::string& what) {
    if (problem_.empty()) {
        problem_ = "the programming log " + (file_.empty() ? std::string() : file_.string() + " ") +
                   "cannot be used: " + what;
        if (Handle() != nullptr)
            problem_ += std::string(" (") + sqlite3_errmsg(Handle()) + ")";
    }
    return false;
}

bool ProgrammingLog::Failed(int code, const std::string& what) {
    // The mask takes the primary code from an extended one: SQLITE_IOERR_WRITE (778) & 0xFF gives
    // 10, SQLITE_IOERR. The OS errno also catches a full disk that SQLite reports under another
    // code.
    const int primary = code & 0xFF;
    const std::error_code system(Handle() != nullptr ? sqlite3_system_errno(Handle()) : 0,
                                 std::generic_category());
    if (primary == SQLITE_FULL || system == std::errc::no_space_on_device)
        return Failed("the disk is full");
    if (primary == SQLITE_IOERR)
        return Failed("the disk failed to read or write it");
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM)
        return Failed("it may not be written");
    return Failed(what);
}

// The writer is opened only when a run is added. The reader is closed because Handle prefers db_
// from now on.
bool ProgrammingLog::Open() {
    if (db_ != nullptr)
        return true;
    if (!problem_.empty())
        return false; // reported once; a broken log is not retried for every board
    if (file_.empty())
        return Failed("the user's data folder is not known");
    // A listing's connection reads only; runs are added through this one.
    sqlite3_close(reader_);
    reader_ = nullptr;
    std::error_code error;
    // Errors here are left for the open below to report.
    std::filesystem::create_directories(file_.parent_path(), error);
    // Like every file the program writes: the target of a link, and never a
    // device or FIFO in the log's place.
    const auto status = std::filesystem::status(file_, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return Failed("it is not a regular file");
    // A failed open may still allocate a handle, which is why db_ is closed and cleared.
    if (sqlite3_open_v2(file_.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        Failed("it cannot be opened");
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The WAL switch, the schema and the migration are retried together while another process
    // holds the file.
    const auto setUp = [this] {
        int result = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
        return result != SQLITE_OK ? result : Migrate(db_);
    };
    if (const int set = WhileBusy(setUp); set != SQLITE_OK) {
        Failed(sqlite3_extended_errcode(db_), "it is not a programming log");
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

// A writer that is already open serves listings as well. With fileAlone, immutable=1 makes SQLite
// take no locks and ignore the WAL, which is why ForEach asks for it only when the WAL is empty.
bool ProgrammingLog::OpenForReading(bool fileAlone) {
    if (Handle() != nullptr)
        return true;
    if (!problem_.empty())
        return false;
    const std::string name = fileAlone ? FileUri(file_) + "?immutable=1" : file_.string();
    if (sqlite3_open_v2(name.c_str(), &reader_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        Failed(sqlite3_extended_errcode(reader_), "it cannot be opened");
        sqlite3_close(reader_);
        reader_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(reader_, kBusyTimeoutMs);
    return true;
}

// The row starts with a NULL result code, kNotFinished as its text and a random uid. The
// steady-clock time kept in started_ is what Finish measures the duration from.
std::optional<std::int64_t> ProgrammingLog::Begin(const RunStart& start) {
    if (!Open())
        return std::nullopt;
    Statement insert(db_, (std::string("INSERT INTO runs(time_utc, user, host, tool, port, device,"
                                       " document, image_sha256, product, result_text,"
                                       " program_version, uid)"
                                       " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ") +
                           kNewUid + ")")
                              .c_str());
    if (!insert.Ready())
        return Failed("it is not a programming log"), std::nullopt;
    insert.Bind(1, UtcTimeText());
    insert.Bind(2, UserName());
    insert.Bind(3, HostName());
    insert.Bind(4, start.Tool);
    insert.Bind(5, start.Port);
    insert.Bind(6, start.Device);
    insert.Bind(7, start.Document);
    insert.Bind(8, start.ImageSha256);
    insert.Bind(9, start.Product);
    insert.Bind(10, std::string(kNotFinished));
    insert.Bind(11, std::string(BuildVersion()));
    if (const int step = insert.Step(); step != SQLITE_DONE)
        return Failed(step, "a run could not be added"), std::nullopt;
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    started_[id] = std::chrono::steady_clock::now();
    return id;
}

bool ProgrammingLog::NoteEsn(std::int64_t id, const std::string& esn) {
    if (!Open())
        return false;
    // Raising the version marks the row unsent again, so the shop gets the ESN.
    Statement update(db_, "UPDATE runs SET esn = ?1, version = version + 1 WHERE id = ?2");
    if (!update.Ready())
        return Failed("it is not a programming log");
    update.Bind(1, esn);
    update.Bind(2, id);
    if (const int step = update.Step(); step != SQLITE_DONE)
        return Failed(step, "a run's ESN could not be kept");
    return true;
}

bool ProgrammingLog::Finish(std::int64_t id, const RunEnd& end) {
    if (!Open())
        return false;
    Statement update(db_, "UPDATE runs SET esn = ?1, result_code = ?2, result_text = ?3,"
                          " verify = ?4, duration_ms = ?5, version = version + 1 WHERE id = ?6");
    if (!update.Ready())
        return Failed("it is not a programming log");
    // A run this object did not Begin gets a duration of 0. Its start time is dropped only after
    // the update succeeds, so a Finish that is tried again still measures the full run.
    const auto started = started_.find(id);
    const auto duration = started == started_.end()
                              ? std::chrono::milliseconds(0)
                              : std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started->second);
    update.Bind(1, end.Esn);
    update.Bind(2, static_cast<std::int64_t>(end.ResultCode));
    update.Bind(3, end.ResultText);
    update.Bind(4, end.Verify);
    update.Bind(5, static_cast<std::int64_t>(duration.count()));
    update.Bind(6, id);
    if (const int step = update.Step(); step != SQLITE_DONE)
        return Failed(step, "a run's result could not be kept");
    if (started != started_.end())
        started_.erase(started);
    SendToShopSoon();
    return true;
}

namespace {

// ReadRun's columns up to uid and version, which the log's first form lacks.
constexpr const char* kRunColumns = "id, time_utc, user, host, tool, port, device, esn, document,"
                                    " image_sha256, product, result_code, result_text, verify,"
                                    " duration_ms, program_version";

// Whether the log has the columns its later forms added: a log not yet
// written by this version is listed as its first form.
bool HasUids(sqlite3* db) {
    // A log this code never opened for writing is still at 0 and lacks uid and version. SelectRuns
    // then puts '' and 1 in their place.
    Statement version(db, "PRAGMA user_version");
    return version.Ready() && version.Step() == SQLITE_ROW && version.Integer(0) >= 1;
}

// Each row of the log's `runs` that passes the filter; SQLITE_DONE when all
// were read, else the failing result (`delivered` tells how far it came).
int SelectRuns(sqlite3* db, const LogFilter& filter,
               const std::function<void(const LogEntry&)>& row, std::size_t& delivered) {
    // The last rows are the highest ids, listed oldest first again; all of
    // them are read in the table's order, unsorted.
    std::string sql = std::string("SELECT ") + kRunColumns +
                      (HasUids(db) ? ", uid, version" : ", '', 1") +
                      " FROM runs"
                      " WHERE (?1 = '' OR esn = ?1) AND (?2 = '' OR time_utc >= ?2)"
                      " AND (?4 = '' OR image_sha256 = ?4)";
    // An empty parameter turns its filter off. Since compares text, so the date "2026-12-11" sorts
    // before every time that day and takes in the whole day. With Last = 3 and ids 1 to 10, the
    // inner query takes 10, 9 and 8 and the outer one lists 8, 9, 10. ?3 is bound only in that
    // case.
    sql = filter.Last > 0 ? "SELECT * FROM (" + sql + " ORDER BY id DESC LIMIT ?3) ORDER BY id"
                          : sql + " ORDER BY id";
    Statement select(db, sql.c_str());
    if (!select.Ready())
        return sqlite3_extended_errcode(db);
    select.Bind(1, filter.Esn);
    select.Bind(2, filter.Since);
    if (filter.Last > 0)
        select.Bind(3, static_cast<std::int64_t>(filter.Last));
    select.Bind(4, filter.ImageSha256);
    // One LogEntry is reused for every row, so a callback that keeps rows must copy them.
    int step = SQLITE_ROW;
    LogEntry entry;
    while ((step = select.Step()) == SQLITE_ROW) {
        ReadRun(select, entry);
        row(entry);
        ++delivered;
    }
    return step;
}

} // namespace

// The bench's rows are sent first so the shop's listing includes them. A successful listing clears
// the shop's failure time. On failure, a Shop listing, or one that already delivered rows, stops;
// an Any listing with nothing delivered goes on to this bench's log.
bool ProgrammingLog::ForEach(const LogFilter& filter,
                             const std::function<void(const LogEntry&)>& row, LogSource source) {
    if (shop_ != nullptr && source != LogSource::Bench) {
        SendToShop();
        std::size_t delivered = 0;
        const bool listed = shop_->ForEach(filter, [&](const LogEntry& entry) {
            row(entry);
            ++delivered;
        });
        if (listed) {
            shopFailedAt_.reset();
            return true;
        }
        ShopFailed(shop_->Problem());
        // A listing cut short is not completed from another log.
        if (source == LogSource::Shop || delivered > 0)
            return false;
    }
    // Listing makes no log where there is none.
    std::error_code error;
    // With no writer and no file there is nothing to list, and the read-only open below would not
    // create one.
    if (db_ == nullptr && !std::filesystem::exists(file_, error))
        return true;
    const bool ownConnection = db_ == nullptr;
    if (!OpenForReading())
        return false;
    std::size_t delivered = 0;
    int result = SelectRuns(Handle(), filter, row, delivered);
    const int primary = result & 0xFF;
    // The second try happens only when this call opened the reader, nothing has been delivered,
    // the failure is one of space or opening, and no run waits in the WAL, because an immutable
    // read would not see it.
    if (ownConnection && delivered == 0 &&
        (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) &&
        WalIsEmpty(file_)) {
        sqlite3_close(reader_);
        reader_ = nullptr;
        if (!OpenForReading(true))
            return false;
        result = SelectRuns(Handle(), filter, row, delivered);
    }
    if (result == SQLITE_DONE)
        return true;
    return Failed(result, delivered == 0 ? "it is not a programming log" : "it cannot be read");
}

// Each row is copied because ForEach reuses one entry for all of them.
std::vector<LogEntry> ProgrammingLog::List(const LogFilter& filter, LogSource source) {
    std::vector<LogEntry> entries;
    ForEach(
        filter, [&entries](const LogEntry& entry) { entries.push_back(entry); }, source);
    return entries;
}

std::optional<std::size_t> ProgrammingLog::CountUnsent() {
    if (!Open())
        return std::nullopt;
    // Counts with the partial index. Open creates the log if there is none.
    Statement count(db_, "SELECT count(*) FROM runs WHERE sent < version");
    if (!count.Ready() || count.Step() != SQLITE_ROW)
        return Failed("it is not a programming log"), std::nullopt;
    return static_cast<std::size_t>(count.Integer(0));
}

std::optional<std::size_t> ProgrammingLog::SendToShop() {
    // Without a shop there is nothing to send, and the log is not opened.
    if (shop_ == nullptr)
        return std::size_t{0};
    if (!Open())
        return std::nullopt;
    // Rows an earlier version of the program added have no id yet.
    const std::string giveUids =
        std::string("UPDATE runs SET uid = ") + kNewUid + " WHERE uid IS NULL";
    // The shop keeps rows by uid, so every row needs one before it is sent.
    if (const int given = WhileBusy([this, &giveUids] {
            return sqlite3_exec(db_, giveUids.c_str(), nullptr, nullptr, nullptr);
        });
        given != SQLITE_OK)
        return Failed(given, "its rows could not be given ids"), std::nullopt;
    std::size_t sent = 0;
    std::int64_t after = 0;
    // Paged by id: 1200 unsent rows go as 500, 500 and 200, and an empty batch ends the loop.
    // Because each page starts after the last id read, a row left unsent because it changed
    // meanwhile is not read again in this pass, so the loop ends.
    for (;;) {
        std::vector<LogEntry> batch;
        {
            Statement select(db_, (std::string("SELECT ") + kRunColumns +
                                   ", uid, version FROM runs WHERE sent < version AND id > ?1"
                                   " ORDER BY id LIMIT ?2")
                                      .c_str());
            if (!select.Ready())
                return Failed("it is not a programming log"), std::nullopt;
            select.Bind(1, after);
            select.Bind(2, static_cast<std::int64_t>(kSendBatch));
            int step = SQLITE_ROW;
            while ((step = select.Step()) == SQLITE_ROW) {
                batch.emplace_back();
                ReadRun(select, batch.back());
            }
            if (step != SQLITE_DONE)
                return Failed(step, "it cannot be read"), std::nullopt;
        }
        if (batch.empty())
            break;
        // The rows stay unsent for the next try. Batches sent before this one stay marked.
        if (!shop_->Store(batch))
            return ShopFailed(shop_->Problem()), std::nullopt;
        // What the shop now holds, in one transaction; a row changed
        // meanwhile stays unsent, and rows left unmarked are sent again,
        // which the shop takes once.
        if (const int marked = MarkSent(db_, batch); marked != SQLITE_OK)
            return Failed(marked, "a run sent to the shop could not be marked"), std::nullopt;
        sent += batch.size();
        after = batch.back().Id;
    }
    // Clearing the failure time lets the next Finish send again without waiting.
    shopFailedAt_.reset();
    return sent;
}

void ProgrammingLog::SendToShopSoon() {
    // Example: a failure at t skips a Finish at t+10 s and lets one at t+31 s try. Its result is
    // dropped; ShopFailed and Failed keep any problem.
    if (shop_ == nullptr || shopHeld_ ||
        (shopFailedAt_ && std::chrono::steady_clock::now() - *shopFailedAt_ < kShopRetryAfter))
        return;
    SendToShop();
}

std::string ProgrammingLog::ShopProblemToReport() {
    // Reported once per object: a later shop failure replaces the text but is not reported again.
    if (shopProblem_.empty() || shopReported_)
        return {};
    shopReported_ = true;
    return "the shop's programming log cannot be used: " + shopProblem_ +
           "; this bench keeps its runs and sends them later";
}

std::string ProgrammingLog::ProblemToReport() {
    if (problem_.empty() || reported_)
        return {};
    reported_ = true;
    return problem_;
}

// A port outside 1 to kCount is described as port 1. The document is the absolute path, the path
// as given when that cannot be made, or "untitled" when it is empty. Product stays empty without a
// document.
RunStart DescribeRunStart(const std::string& tool, int port, const std::filesystem::path& file,
                          const TBoardData* document, std::span<const std::uint8_t> image) {
    RunStart start;
    start.Tool = tool;
    const int number = port >= 1 && port <= ports::kCount ? port : 1;
    start.Port = ports::Name(number);
    start.Device = ports::Describe(ports::Resolve(number));
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    start.Document = file.empty() ? "untitled" : (error ? file : absolute).string();
    start.ImageSha256 = Sha256Hex(image);
    if (document != nullptr)
        start.Product = DocumentTextToUtf8(document->Product.ProductName.View()) + " / " +
                        DocumentTextToUtf8(document->Product.ModelNumber.View());
    return start;
}
