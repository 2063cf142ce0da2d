// Builds without libpq (Windows for now) keep each bench's own log: a shop
// log that is set is named as not part of the build, and the runs stay in
// the bench's log.
#include "programminglog/shoplog.h"

namespace {
constexpr const char* kUnavailable =
    "this build keeps the bench's own log only (no PostgreSQL client in it)";
}

ShopLog::ShopLog(std::string conninfo) : conninfo_(std::move(conninfo)) {}

ShopLog::~ShopLog() = default;

bool ShopLog::Failed(const std::string& what) {
    problem_ = what;
    return false;
}

bool ShopLog::Connect() {
    return Failed(kUnavailable);
}

bool ShopLog::Store(std::span<const LogEntry>) {
    return Connect();
}

bool ShopLog::ForEach(const LogFilter&, const std::function<void(const LogEntry&)>&) {
    return Connect();
}
