// The shop's record of every board programmed: which board got which
// configuration, when, and whether it verified. One SQLite database in the
// user's data folder, in WAL mode so that the processes of a fleet run write
// at once. A run never waits on the log for long, and never fails because of
// it: a log that cannot be written is reported once and the run goes on.
//
// A shop with several benches may also keep one log for all of them (a
// `ShopLog` on PostgreSQL): each row is written here first, then sent there,
// and a row the shop could not take stays here until a later run sends it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

// What is known when a run starts.
struct RunStart {
    std::string Tool;     // "zel" or "zeltool"
    std::string Port;     // "COM2"
    std::string Device;   // where the port leads
    std::string Document; // the file programmed, an absolute path
    std::string ImageSha256;
    std::string Product; // "KX720 / TQR41VBL2XC7PD", empty for an image file
};

// The result code of a run that failed or stopped outside the radio link:
// interrupted, or a backup that could not be written.
inline constexpr int kOutsideTheLink = -1;

// How a run ended.
struct RunEnd {
    std::string Esn;
    int ResultCode = 0;     // the library's result (0 for success), or kOutsideTheLink
    std::string ResultText; // what the user was shown
    std::string Verify;     // one of the kVerify... texts
};

inline constexpr const char* kVerifyNotAsked = "not asked";
inline constexpr const char* kVerifyPassed = "verified";
inline constexpr const char* kVerifyDiffers = "differs";
inline constexpr const char* kVerifyFailed = "read failed";

// The text a run that never finished keeps: killed, or its machine stopped.
inline constexpr const char* kNotFinished = "did not finish";

// One row of the log.
struct LogEntry {
    std::int64_t Id = 0;
    std::string TimeUtc; // "2026-12-11T15:40:02Z"
    std::string User;
    std::string Host;
    std::string Tool;
    std::string Port;
    std::string Device;
    std::string Esn;
    std::string Document;
    std::string ImageSha256;
    std::string Product;
    std::optional<int> ResultCode; // none while the run had not finished
    std::string ResultText;
    std::string Verify;
    std::int64_t DurationMs = 0;
    std::string ProgramVersion;
    // Who the row is everywhere it is sent, and how often it has changed:
    // the shop keeps one row per id, the one of the highest version.
    std::string Uid;
    std::int64_t Version = 1;
};

// The columns of a row, in the order of `LogEntry` and the CSV listing.
std::vector<std::string> LogColumnNames();
std::vector<std::string> LogColumns(const LogEntry& entry);

struct LogFilter {
    std::string Esn;              // exactly this ESN; empty for all
    std::string Since;            // runs at or after this UTC date or time; empty for all
    std::size_t Last = 0;         // only the last this many of those; 0 for all
    std::string ImageSha256 = {}; // exactly this image; empty for all
};

// Whether `text` is a date "YYYY-MM-DD" or a UTC time "YYYY-MM-DDTHH:MM:SSZ"
// that --since takes.
bool IsLogDate(const std::string& text);

class ShopLog;

// Where a listing comes from: the shop's log when one is set (this bench's
// own when the shop's cannot be read, for `Any`), or this bench's alone.
enum class LogSource { Shop, Any, Bench };

class ProgrammingLog {
  public:
    // The log in the user's data folder: programming-log.sqlite.
    static std::filesystem::path DefaultLocation();

    // `shopLog` is the shop's connection string ("shop-log=" in the
    // preferences), empty for none.
    explicit ProgrammingLog(std::filesystem::path file = DefaultLocation(),
                            const std::string& shopLog = {});
    ~ProgrammingLog();
    ProgrammingLog(const ProgrammingLog&) = delete;
    ProgrammingLog& operator=(const ProgrammingLog&) = delete;

    // Records a run that started now as not finished, so that a killed run
    // stays in the log as such; the id for `Finish`, or none when the log
    // cannot be written.
    std::optional<std::int64_t> Begin(const RunStart& start);
    // Keeps the radio's ESN in the row `Begin` made as soon as it is known,
    // so that a run that ends in any way names its board.
    bool NoteEsn(std::int64_t id, const std::string& esn);
    // Completes the row `Begin` made, and sends the rows the shop's log
    // lacks.
    bool Finish(std::int64_t id, const RunEnd& end);

    // Each row that passes the filter, oldest first, one at a time: a
    // listing of any size holds one row in memory. The shop's rows are
    // listed after this bench's are sent. False when the log cannot be read
    // (see `Problem`, or `ShopProblem` for the shop's); a missing log has no
    // rows.
    bool ForEach(const LogFilter& filter, const std::function<void(const LogEntry&)>& row,
                 LogSource source = LogSource::Shop);
    // The rows that pass the filter, oldest first; none when the log cannot
    // be read (see `Problem`).
    std::vector<LogEntry> List(const LogFilter& filter = {}, LogSource source = LogSource::Shop);

    // Whether a shop's log is set.
    bool HasShopLog() const { return shop_ != nullptr; }
    // Sends every row the shop's log lacks or holds in an older form; the
    // number sent, or none when the shop's log cannot take them now (see
    // `ShopProblem`; the rows stay here for the next try).
    std::optional<std::size_t> SendToShop();
    // Runs end without sending: the processes of a fleet leave it to their
    // parent, which sends once for all of them.
    void HoldShopSending() { shopHeld_ = true; }
    // The rows not yet in the shop's log as they stand here.
    std::optional<std::size_t> CountUnsent();

    // What went wrong the first time the log failed; empty while all is well.
    const std::string& Problem() const { return problem_; }
    // `Problem` the first time it is asked after a failure, then empty, so
    // that a run with many boards reports a broken log once.
    std::string ProblemToReport();
    // The same for the shop's log: what went wrong the last time it was
    // used, and that once.
    const std::string& ShopProblem() const { return shopProblem_; }
    std::string ShopProblemToReport();

  private:
    // The log for adding runs: made where there is none, in WAL mode.
    bool Open();
    // The log for listing: read only, so that reading needs no space. When
    // even that fails for want of space (a reader makes the WAL's index
    // file) and no run is in the WAL, the database file alone is read.
    bool OpenForReading(bool fileAlone = false);
    bool Failed(const std::string& what);
    // A failed SQLite call: what it means for the log (the disk is full,
    // it is no log), else `what`.
    bool Failed(int code, const std::string& what);
    bool ShopFailed(const std::string& what);
    // Sends the unsent rows unless the shop failed a moment ago: a server
    // that is down is not waited for at every board.
    void SendToShopSoon();

    // The connection that lists: the writer's when there is one.
    sqlite3* Handle() const { return db_ != nullptr ? db_ : reader_; }

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;     // adds runs
    sqlite3* reader_ = nullptr; // lists, read only, until runs are added
    std::string problem_;
    bool reported_ = false;
    std::map<std::int64_t, std::chrono::steady_clock::time_point> started_;
    std::unique_ptr<ShopLog> shop_;
    std::string shopProblem_;
    bool shopReported_ = false;
    bool shopHeld_ = false;
    std::optional<std::chrono::steady_clock::time_point> shopFailedAt_;
};

class TBoardData;

// The start of a run of `tool` that writes `image`, made from `document`
// (null for an image file written as it is) or read from `file` (empty for
// a document never saved), on COMn.
RunStart DescribeRunStart(const std::string& tool, int port, const std::filesystem::path& file,
                          const TBoardData* document, std::span<const std::uint8_t> image);
