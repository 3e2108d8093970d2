// The station log (ALT-D): the memo, the record, the line in QSL.LOG.
#pragma once

#include <string>
#include <string_view>

#include "link/log_line.h"
#include "winlib/winlib.h"

namespace rxpanel {

extern char notes[29];     // the memo: 26 characters and a NUL
inline constexpr const char* kQslLog = "QSL.LOG";

int note();              // the memo; returns hide_window's result
char filepoll();         // logs the records that arrive until a key
// The memo field's error routine.
int u_err_note(winlib::FIELD* f, int* key);

void getfileinfo(const r8::StatusRecord& record);
using LogStamp = r8::LogStamp;
// The QSL.LOG line of a record (80 characters, without the line end).
std::string qsl_line(const r8::StatusRecord& record, const LogStamp& when, const char* memo);
enum class LogResult { kWritten, kOpenFailed, kWriteFailed };
// Appends the line and CR LF in one write; never leaves part of a line.
LogResult append_qsl_line(const char* path, std::string_view line);

}  // namespace rxpanel
