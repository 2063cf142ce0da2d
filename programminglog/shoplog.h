// One programming log for every bench of a shop, on a PostgreSQL server:
// each bench sends the rows of its own log, and any bench lists them all.
// A row is stored once by its id however often it is sent; a later version
// of it replaces an earlier one. The server is never waited on for long,
// and a connection string never holds a password: that comes from libpq's
// password file or service file.
#pragma once

#include "programminglog/programminglog.h"

#include <functional>
#include <span>
#include <string>

class ShopLog {
  public:
    // `conninfo`: a libpq connection string or URI.
    explicit ShopLog(std::string conninfo);
    ~ShopLog();
    ShopLog(const ShopLog&) = delete;
    ShopLog& operator=(const ShopLog&) = delete;

    // Stores the rows in one transaction: all or none. False when the
    // server cannot take them (see `Problem`).
    bool Store(std::span<const LogEntry> rows);
    // Each row that passes the filter, in the order the shop first got them,
    // one at a time from the server: a listing of any size holds one row in
    // memory. Ids are the shop's.
    bool ForEach(const LogFilter& filter, const std::function<void(const LogEntry&)>& row);

    // What went wrong the last time; empty after a success.
    const std::string& Problem() const { return problem_; }

  private:
    bool Connect();
    bool Failed(const std::string& what);

    std::string conninfo_;
    struct pg_conn* connection_ = nullptr;
    bool ready_ = false; // connected, and the schema checked
    std::string problem_;
};
