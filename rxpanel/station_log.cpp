// The station log (ALT-D): the operator types a short memo, the key loop
// asks for the status record, and every record that arrives before the next
// key is appended to QSL.LOG as one 80-character line with the date, the
// time and the memo.  The loader reads these lines back.
//
// Coordinates: screen positions; columns of a log line count from 0.
#include "station_log.h"
#include "frame_message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "entry_box.h"
#include "panel_layout.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/line_turns.h"
#include "link/folder_file.h"
#include "link/record_stream.h"
#include "link/status_record.h"
#include "on_air.h"
#include "panel.h"
#include "record_wait.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kMemoLength = r8::kLogMemoLength;
constexpr int kMemoCol = 12, kMemoRow = 12;  // the panel's memo, after its "MEMO: " label
constexpr std::int64_t kAfterRecordWaitMs = 1000;
// The receiver answers the status request within some 30 ms; after this
// long without a record it is not going to.
constexpr std::int64_t kStatusWaitMs = 2000;

// The memo box, 37 x 3: a letter, then 25 characters of any kind; letters
// keep their case.
constexpr char kMemoTemplate[] =
    "%[A-Za-z]c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c";
static_assert(sizeof kMemoTemplate - 1 == 10 + 25 * 2);

// Deletions at the front: Delete on the first position, Backspace on the
// second.
constexpr int kDeletionKeys[] = {kbd::kDelete, kbd::kBackspace, 0};

bool memo_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first position takes only a letter, and the field checks typing
// only: a deletion there moves the second character to the front
// unchecked.  Such a deletion is refused like typing that character there,
// unless it empties the memo (the memo starts empty).
int memo_deletion(FIELD* f, int* key) {
    const bool takes_first = (*key == kbd::kDelete && f->ccol == 0) || (*key == kbd::kBackspace && f->ccol == 1);
    if (!takes_first || f->len < 2 || memo_letter(f->literal[1])) return 0;
    bool rest_blank = true;
    for (int i = 1; i < f->len; ++i) rest_blank = rest_blank && f->literal[i] == ' ';
    if (rest_blank) return 0;
    u_err_note(f, key);
    return 1;
}

// Messages shown on the status line when an entry could not be logged.
constexpr const char* kOpenFailedText = " QSL.LOG CANNOT BE OPENED - ENTRY NOT LOGGED - PRESS ANY KEY ";
constexpr const char* kWriteFailedText = " WRITING QSL.LOG FAILED - ENTRY NOT LOGGED - PRESS ANY KEY ";
constexpr const char* kNoStatusText = " NO STATUS FROM THE RECEIVER - ENTRY NOT LOGGED - PRESS ANY KEY ";

void report_log_failure(const char* text) { show_frame_message(text); }

}  // namespace

EntryBox memo_entry_box() {
    return EntryBox{
        .width = 37,
        .prompt = "Memo: ",
        .field_col = 7,
        .tmpl = kMemoTemplate,
        .case_use = 3,
        .on_error = u_err_note,
        .user_keys = kDeletionKeys,
        .on_key = memo_deletion,
    };
}

// The memo field's error routine: the error box, whatever the key.
int u_err_note(FIELD*, int*) { return entry_error_box(); }

// ALT-D, first part: the memo into notes and onto the panel.
int note(Panel& panel) {
    EntryBox& memo_box = panel.memo_box;
    char* notes = panel.notes;
    char typed[kMemoLength + 4] = {};
    const bool edited = edit_entry_box(panel, memo_box, typed);
    // A position not typed holds a blank, so the memo is always 26 characters.
    for (int i = 0; i < kMemoLength; ++i) notes[i] = typed[i] != '\0' ? typed[i] : ' ';
    notes[kMemoLength] = '\0';
    if (!edited) return -1;
    prints(kMemoCol, kMemoRow, yellow, blue, notes);
    return hide_window(memo_box.w);
}

// ALT-D, after the status request: logs every record that arrives until a
// key is pressed; the key stays for the key loop.  When no record comes (the
// receiver is off, or a key typed ahead ended the wait) the operator is told
// so, and the key that ended the wait, or the next one, takes the message
// away.
//
// The waits sleep in the pump until the next event (serial bytes, a key, a
// tick), so they do not spin.
void filepoll(Panel& panel) {
    const std::int64_t asked = pump::now_ms();
    bool got_record = false;
    for (;;) {
        // One record at a time, logged rather than drawn; lines without the
        // record's form are passed over all at once.
        const WaitFor next_record{.until_ms = got_record ? -1 : asked + kStatusWaitMs,
                                  .wanted = [](const r8::TakenRecord&) { return true; },
                                  .draw = false,
                                  .key_first = true};
        r8::TakenRecord rec;
        if (wait_drawing(panel, next_record, &rec) != Waited::kRecord) break;
        got_record = true;
        getfileinfo(panel, rec.status);
        // Wait for the receiver's next character (the record's line end):
        // it ends the wait and is dropped.  Keys typed meanwhile go to the
        // receiver.  A second without a character also ends it.
        const std::int64_t start = pump::now_ms();
        for (;;) {
            if (r8::rx_waiting() > 0 && r8::rx_take() > 0) break;
            if (kbd::peek_key_or_sleep() != 0) {
                // A key's byte would join the front of another program's
                // command: while others share the line the key ends the
                // wait and stays for the panel.
                if (r8::line_shared()) break;
                r8::send_char(static_cast<char>(kbd::read_key() & 0xFF));
                continue;
            }
            // The key peek above slept in the pump until the next event.
            if (pump::now_ms() - start >= kAfterRecordWaitMs) break;
        }
    }
    if (!got_record) report_log_failure(kNoStatusText);
}

std::string qsl_line(const r8::StatusRecord& record, const LogStamp& when, const char* memo) {
    return r8::log_line(record, when, {memo, ::strnlen(memo, r8::kLogMemoLength)});
}

LogResult append_qsl_line(const char* path, std::string_view line) {
    const std::string text = std::string(line) + "\r\n";
    // Only a regular file is a log, never reached through a link that leads
    // out of the folder; anything else (a FIFO, a device) is left untouched.
    const int fd = r8::open_log_for_append(path, nullptr);
    if (fd < 0) return LogResult::kOpenFailed;
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        ::close(fd);
        return LogResult::kOpenFailed;
    }
    ssize_t n;
    do {
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    bool ok = n == static_cast<ssize_t>(text.size());
    // A short write (disk full, file size limit) must not leave half a line.
    if (!ok && n > 0 && ::ftruncate(fd, before.st_size) != 0) {
        // Nothing more can be done: the entry is reported as not written.
    }
    if (::close(fd) != 0) ok = false;
    return ok ? LogResult::kWritten : LogResult::kWriteFailed;
}

// One record into QSL.LOG with the system's date and time and the memo.
void getfileinfo(const Panel& panel, const r8::StatusRecord& record) {
    dosdate_t d{};
    dostime_t t{};
    get_date(&d);
    get_time(&t);
    const LogStamp when{d.year, d.month, d.day, t.hour, t.minute, t.second};
    // An empty memo takes the name of the station on the air.
    const std::string memo = on_air_memo(panel, panel.notes, record, kMemoLength);
    switch (append_qsl_line(kQslLog, qsl_line(record, when, memo.c_str()))) {
        case LogResult::kWritten: break;
        case LogResult::kOpenFailed: report_log_failure(kOpenFailedText); break;
        case LogResult::kWriteFailed: report_log_failure(kWriteFailedText); break;
    }
}

}  // namespace rxpanel
