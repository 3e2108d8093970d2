// The minute timer of the ON AIR row, and the schedule file's changes.
#include "on_air_minutes.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "on_air.h"
#include "panel.h"
#include "pump/pump.h"

namespace rxpanel {

namespace {

constexpr std::int64_t kMinuteMs = 60'000;
// The timer and the wall clock are different clocks: waking a little after
// the minute begins keeps the lookup from still reading the last one.
constexpr std::int64_t kPastTheMinuteMs = 50;
constexpr std::size_t kMaxScheduleBytes = 64 * 1024 * 1024;

struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0;
};

FileStamp stamp_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void on_minute(Panel& panel) {
    OnAirState& st = panel.on_air;
    st.minute_timer.fired();
    reread_changed_schedule(panel);
    if (st.loaded && panel.last.seq != 0) draw_on_air(panel, panel.last.status);
    follow_minutes(panel);
}

}  // namespace

void remember_schedule_file(Panel& panel, const std::string& path) {
    const FileStamp s = stamp_of(path);
    panel.on_air.source_path = path;
    panel.on_air.source_size = s.size;
    panel.on_air.source_mtime_ns = s.mtime_ns;
}

bool reread_changed_schedule(Panel& panel) {
    OnAirState& st = panel.on_air;
    if (st.source_path.empty()) return false;
    const FileStamp now = stamp_of(st.source_path);
    if (now.size < 0 || (now.size == st.source_size && now.mtime_ns == st.source_mtime_ns)) return false;
    // Looked at once per change: a file halfway written changes again.
    st.source_size = now.size;
    st.source_mtime_ns = now.mtime_ns;
    const r8::RegularFile file(st.source_path, kMaxScheduleBytes);
    if (!file.ok()) return false;
    r8::FileText text = file.whole();
    if (!text.ok) return false;
    Schedule s = parse_schedule(std::move(text.text));
    if (s.rows.empty()) return false;
    use_schedule(panel, std::move(s));
    return true;
}

void follow_minutes(Panel& panel) {
    OnAirState& st = panel.on_air;
    if (st.minute_timer.running()) return;
    const std::int64_t into_minute = pump::time_of_day_ms() % kMinuteMs;
    st.minute_timer.start(kMinuteMs - into_minute + kPastTheMinuteMs, [&panel] { on_minute(panel); });
}

}  // namespace rxpanel
