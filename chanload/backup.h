// The backup of the receiver's memory channels: channels 00-99 read back
// (as the verification reads them) and written as 100 station-log lines,
// each marked with "+" and with the memo "CHANNEL nn", so that loading the
// file restores every channel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "chanload/channel_reader.h"
#include "link/log_line.h"
#include "chanload/port_output.h"

namespace chanload {

// The date and time a log line begins with.
using LogStamp = r8::LogStamp;
LogStamp stamp_now();

// The 80 characters of a channel's line, in the station log's layout:
// date, time, the record's channel digits, "+", the record's ten-character
// frequency field, the settings' log letters, the memo "CHANNEL nn".
std::string backup_line(const ChannelAnswer& a, const LogStamp& when);

// An answer fit for the backup: a record of its own channel with a
// frequency in the log's form.
bool usable_for_backup(const ChannelAnswer& a);

enum class BackupWrite { kWritten, kExists, kNotRegular, kFailed };

// Writes the content to `path` through a temporary file in the same folder
// renamed into place; an existing file is replaced only with `force`, and
// only a regular file (never a FIFO, a device, a folder or a symbolic
// link).  The temporary file is removed on every way out, a signal that
// ends the program included.  On failure `why` says what went wrong.
[[nodiscard]] BackupWrite write_backup_file(const std::string& path, const std::string& content, bool force, std::string& why);

struct BackupIo {
    std::string path;               // "-": data_out
    bool force = false;
    std::FILE* plain_out = nullptr; // progress and result as plain lines (null: none)
    std::FILE* data_out = stdout;
    std::int64_t stall_limit_ms = kStallLimitMs;
    int record_timeout_ms = kRecordTimeoutMs;
    const LogStamp* stamp = nullptr;   // null: the time of the backup
};

// The whole backup run, its screen and the exit code: 0 written, 1 when a
// channel did not answer, the file exists (without force) or could not be
// written; nothing is written then.
int run_backup(const BackupIo& io);

}  // namespace chanload
