// The station log (ALT-D): the memo, the record, the line in QSL.LOG.
#pragma once

#include <string>
#include <string_view>

#include "entry_box.h"
#include "link/log_line.h"
#include "winlib/winlib.h"

namespace rxpanel {

struct Panel;

inline constexpr const char* kQslLog = "QSL.LOG";

// The memo box as it is first made.
EntryBox memo_entry_box();
[[nodiscard]] int note(Panel& panel);       // the memo into the panel's notes and onto the panel; returns hide_window's result
void filepoll(Panel& panel);  // writes the log line of every record that arrives until a key
// The memo field's error routine.
int u_err_note(winlib::FIELD* f, int* key);

// Writes the station-log line of a record, with the panel's memo, to QSL.LOG.
void getfileinfo(const Panel& panel, const r8::StatusRecord& record);
using LogStamp = r8::LogStamp;
// The QSL.LOG line of a record (80 characters, without the line end).
std::string qsl_line(const r8::StatusRecord& record, const LogStamp& when, const char* memo);
enum class LogResult { kWritten, kOpenFailed, kWriteFailed };
// Appends the line and CR LF in one write; never leaves part of a line.
[[nodiscard]] LogResult append_qsl_line(const char* path, std::string_view line);

}  // namespace rxpanel
