// Reading channels 00-99 into a marked log file.
#include "chanload/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "chanload/csv_file.h"
#include "chanload/log_file.h"
#include "chanload/screens.h"
#include "link/channel_names.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/status_record.h"
#include "link/temp_file.h"
#include "pc/console.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "serial/line_settings.h"

namespace chanload {

namespace {

constexpr int kChannels = 100;
constexpr int kColumn = 16;
constexpr int kWidth = 48;

// Reads errno at the call, so it has to run before another system call can change the value.
std::string error_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// What stands under the backup's name, the name itself not followed.
enum class Target { kMissing, kRegular, kOther };

// A failure other than ENOENT, such as a folder that may not be searched, counts as kOther, so a
// name that cannot be examined is refused rather than taken as free. A symbolic link is kOther
// too, even when it points to a regular file.
Target target_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Target::kMissing : Target::kOther;
    return S_ISREG(st.st_mode) ? Target::kRegular : Target::kOther;
}

constexpr const char* kOnlyRegular = "--force replaces only a regular file";

}  // namespace

LogStamp stamp_now() {
    dosdate_t d{};
    dostime_t t{};
    get_date(&d);
    get_time(&t);
    return {d.year, d.month, d.day, t.hour, t.minute, t.second};
}

// The size test has to come before the pointer to position 11 is formed; it leaves at least
// positions 11 to 19 to look at. run_backup uses this same test for its read options and for its
// final count, so both agree on what a good answer is.
bool usable_for_backup(const ChannelAnswer& a) {
    return a.answered && !a.other_channel() && a.record.size() >= 20 && is_log_frequency(a.record.data() + 11);
}

// The memo gets the channel in two digits: channel 7 gives "CHANNEL 07", ten characters and a NUL
// in the 16 of the buffer.
std::string backup_line(const ChannelAnswer& a, const LogStamp& when) {
    char memo[16];
    std::snprintf(memo, sizeof memo, "CHANNEL %02d", a.channel);
    return r8::log_line(a.status, when, memo, r8::kLogMark);
}

// The content goes to a temporary file first and gets its real name only once it is written,
// synced and closed, so a failure on the way leaves an existing file as it was. Every result but
// kWritten sets why.
BackupWrite write_backup_file(const std::string& path, const std::string& content, bool force, std::string& why) {
    namespace fs = std::filesystem;
    const Target before = target_of(path);
    if (!force && before != Target::kMissing) {
        why = path + " exists (--force replaces it)";
        return BackupWrite::kExists;
    }
    // A FIFO, a device, a link or a folder is never replaced.
    if (before == Target::kOther) {
        why = path + " is not a regular file (" + kOnlyRegular + ")";
        return BackupWrite::kNotRegular;
    }
    fs::path target(path);
    fs::path dir = target.parent_path();
    // The temporary file lies in the target's own folder because neither rename nor link works
    // across file systems. "logs/may.log" gives "logs/.may.log.XXXXXX", and a bare "may.log" gives
    // "./.may.log.XXXXXX"; mkstemp then fills in the X's in place.
    std::string name = (dir.empty() ? fs::path(".") : dir) / ("." + target.filename().string() + ".XXXXXX");
    int fd = mkstemp(name.data());
    if (fd < 0) {
        why = error_text("cannot create a file beside " + path);
        return BackupWrite::kFailed;
    }
    const r8::TempFile temp(name);
    const std::string& tmp = temp.path();
    // mkstemp makes the file private; a log file is as any other new file.
    bool ok = fchmod(fd, r8::new_file_mode()) == 0 && r8::write_whole(fd, content) && fsync(fd) == 0;
    // The text is made before close, which could overwrite errno.
    if (!ok) why = error_text("writing " + tmp + " failed");
    // close runs whether or not the writing worked, but its own error is reported only when there
    // was no earlier one, so the first cause is the one shown.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = error_text("writing " + tmp + " failed");
    }
    if (ok) {
        if (force) {
            // Looked at again just before: what came under the name
            // meanwhile must be a regular file too.
            if (target_of(path) == Target::kOther) {
                why = path + " is not a regular file (" + kOnlyRegular + ")";
                return BackupWrite::kNotRegular;
            }
            // rename swaps the file in one step: another program opening the name finds either the
            // old file or the complete new one.
            if (std::rename(tmp.c_str(), path.c_str()) != 0) {
                ok = false;
                why = error_text("cannot rename " + tmp + " to " + path);
            }
        } else if (::link(tmp.c_str(), path.c_str()) != 0) {
            // Linking never replaces: a file made meanwhile stays.
            ok = false;
            // Same answer as the check at the top, for a file that appeared after it.
            if (errno == EEXIST) {
                why = path + " exists (--force replaces it)";
                return BackupWrite::kExists;
            }
            why = error_text("cannot create " + path);
        }
    }
    return ok ? BackupWrite::kWritten : BackupWrite::kFailed;
}

// Returns 0 only when the backup is written, otherwise 1 with the reason on the screen. The target
// is checked before the port is opened, and no output is produced until every channel has a usable
// answer, so a partial backup never arises.
int run_backup(const BackupIo& io) {
    Screen scr(io.plain_out);
    const bool to_stdout = io.path == "-";
    const std::string shown_name = to_stdout ? "STANDARD OUTPUT" : io.path;
    scr.clear();
    scr.text(kColumn, 11, attr::kAlarmBlink, centred("THE MEMORY CHANNELS ARE BEING READ", kWidth));
    scr.text(kColumn, 12, attr::kAlarm, centred("into " + shown_name, kWidth));
    scr.text(kColumn, 13, attr::kAlarm, centred("Please wait until all 100 have been read", kWidth));

    auto result = [&](int attribute, const std::string& first, const std::string& second) {
        scr.text(kColumn, 18, attribute, centred(first, kWidth));
        if (!second.empty()) scr.text(kColumn, 19, attribute, centred(second, kWidth));
        scr.cursor(1, 1);
    };
    std::string why;
    if (!to_stdout) {
        // An early refusal spares the operator a full reading. It does not replace the checks in
        // write_backup_file, since the name can change while the channels are read.
        const Target t = target_of(io.path);
        if (t != Target::kMissing && !io.force) {
            result(attr::kAlarm, "THE FILE EXISTS: NOTHING WAS READ", "--force replaces it");
            return 1;
        }
        if (t == Target::kOther) {
            result(attr::kAlarm, "NOT A REGULAR FILE: NOTHING WAS READ", kOnlyRegular);
            return 1;
        }
    }

    r8::indx.com = r8::read_port_index();
    if (r8::open_port(r8::indx.com, true) != 0) {
        // Not used: no channel answers, and no backup is written.
    }
    PortOutput out(cport::chars_per_second(r8::baud, r8::kLineControl), io.stall_limit_ms);
    // Put out ahead of the channel requests, which read_channels sends through the same
    // PortOutput.
    out.put(r8::cmd::set(r8::Power::kOn).text());

    std::vector<int> channels;
    for (int n = 0; n < kChannels; ++n) channels.push_back(n);
    ReadOptions ro;
    ro.timeout_ms = io.record_timeout_ms;
    // A noisy line spoils an answer now and then: a channel unanswered or
    // unreadable is asked again, three requests in all, before the backup
    // is given up.
    ro.attempts = 3;
    ro.usable = usable_for_backup;
    // The bar and the count are redrawn at each call, but plain output gets a line only when n is
    // a multiple of ten: 0, 10, 20 and so on.
    ro.progress = [&](int n) {
        show_bar(scr, kColumn, 15, kWidth, n, kChannels);
        std::string count = std::to_string(n) + " of 100 channels read";
        scr.text_quiet(kColumn, 16, attr::kPrompt, centred(count, kWidth));
        if (n % 10 == 0) scr.plain_line(count);
    };
    // Shows the empty bar before the first answer is in.
    ro.progress(0);
    const std::vector<ChannelAnswer> answers = read_channels(out, channels, ro);
    // Lets the remaining output go before the port is closed. The stalled and failed tests are
    // needed as well: a port that takes no bytes would otherwise hold the loop forever.
    while (!out.drained() && !out.stalled() && !out.port_failed()) {
        pump::wait(kLineLookMs);
        out.watch();
    }
    ComFlushRx();
    if (!out.drained()) ComFlushTx();
    r8::close_port();

    std::string missing;
    int unanswered = 0;
    for (const ChannelAnswer& a : answers) {
        if (usable_for_backup(a)) continue;
        ++unanswered;
        char nn[4];
        std::snprintf(nn, sizeof nn, "%02d", a.channel);
        // The list is kept short. With every channel missing, ten numbers make 29 characters, so
        // an eleventh is still added (32); the next adds " ...", and the final dot keeps later
        // ones from adding it again.
        if (missing.size() < 30) missing += (missing.empty() ? "" : " ") + std::string(nn);
        else if (missing.back() != '.') missing += " ...";
    }
    // Tested before the unanswered count, because a port that failed or stalled leaves channels
    // unanswered too and the operator should see the cause.
    if (out.port_failed() || out.stalled()) {
        result(attr::kAlarm, out.port_failed() ? "THE SERIAL PORT COULD NOT BE USED" : "THE PORT TOOK NO BYTES",
               "NO BACKUP WAS WRITTEN");
        return 1;
    }
    if (unanswered > 0) {
        result(attr::kAlarm,
               std::to_string(unanswered) + (unanswered == 1 ? " CHANNEL" : " CHANNELS") +
                   " DID NOT ANSWER: NO BACKUP WAS WRITTEN",
               "NOT ANSWERED: " + missing);
        return 1;
    }

    // Taken once, so all lines of a log carry the same time, whichever moment their channel was
    // read.
    const LogStamp when = io.stamp ? *io.stamp : stamp_now();
    std::string content;
    // The CSV form takes the channel names from their file and does not use the stamp; the log
    // form has one line per channel, each ended by CR LF.
    if (is_csv_name(io.path)) {
        content = channels_csv(answers, r8::read_channel_names(r8::kChannelNamesFile).names);
    } else {
        for (const ChannelAnswer& a : answers) content += backup_line(a, when) + "\r\n";
    }
    if (to_stdout) {
        // fwrite may only fill the buffer, so an error such as a full disk can first show at
        // fflush; both must succeed.
        bool ok = std::fwrite(content.data(), 1, content.size(), io.data_out) == content.size() &&
                  std::fflush(io.data_out) == 0;
        if (!ok) {
            result(attr::kAlarm, "WRITING THE BACKUP FAILED", "");
            return 1;
        }
    } else {
        // kExists and kNotRegular can still come back here although the target passed the first
        // check, if something took the name during the reading.
        switch (write_backup_file(io.path, content, io.force, why)) {
        case BackupWrite::kWritten: break;
        case BackupWrite::kExists: result(attr::kAlarm, "THE FILE EXISTS: NO BACKUP WAS WRITTEN", "--force replaces it"); return 1;
        case BackupWrite::kNotRegular: result(attr::kAlarm, "NOT A REGULAR FILE: NO BACKUP WAS WRITTEN", kOnlyRegular); return 1;
        case BackupWrite::kFailed: result(attr::kAlarm, "NO BACKUP WAS WRITTEN", why); return 1;
        }
    }
    result(attr::kVerified, "100 CHANNELS WRITTEN TO " + shown_name, "");
    return 0;
}

}  // namespace chanload
