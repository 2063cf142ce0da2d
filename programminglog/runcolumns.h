// A run as both logs list it: the bench's SQLite log and the shop's, each
// selecting its columns in this order (id, time, user, host, tool, port,
// device, ESN, document, image SHA-256, product, result code, result text,
// verify, duration, program version, uid, version).
#pragma once

#include "programminglog/programminglog.h"

// Fills `entry` from a listed row; `Row` answers Text, Integer and IsNull
// for a column's number.
template <typename Row> void ReadRun(const Row& row, LogEntry& entry) {
    entry.Id = row.Integer(0);
    entry.TimeUtc = row.Text(1);
    entry.User = row.Text(2);
    entry.Host = row.Text(3);
    entry.Tool = row.Text(4);
    entry.Port = row.Text(5);
    entry.Device = row.Text(6);
    entry.Esn = row.Text(7);
    entry.Document = row.Text(8);
    entry.ImageSha256 = row.Text(9);
    entry.Product = row.Text(10);
    entry.ResultCode.reset();
    if (!row.IsNull(11))
        entry.ResultCode = static_cast<int>(row.Integer(11));
    entry.ResultText = row.Text(12);
    entry.Verify = row.Text(13);
    entry.DurationMs = row.Integer(14);
    entry.ProgramVersion = row.Text(15);
    entry.Uid = row.Text(16);
    entry.Version = row.Integer(17);
}
