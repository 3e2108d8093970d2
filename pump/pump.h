// The one event pump.  A single poll()-based loop serves terminal input,
// the serial devices, the timer tick and the presenter.  It runs wherever
// the program waits for or peeks at a key, touches the serial queues,
// sleeps, halts or waits for the retrace; there are no threads.
//
// Time comes from a clock that is either the real one (monotonic time for
// intervals, local time of day for the BIOS tick count) or a virtual one,
// which only moves when the program would sleep: a sleep then jumps
// straight to the next due event, so tick-driven code runs fast and always
// the same way.
#pragma once

#include <cstdint>
#include <functional>

namespace pump {

// ---------------------------------------------------------------- clock

// Milliseconds on a monotonic scale (real or virtual).
std::int64_t now_ms();

// Milliseconds since local midnight (real: local time; virtual: as set).
std::int64_t time_of_day_ms();

// The same two in microseconds.
std::int64_t now_us();
std::int64_t time_of_day_us();

// Sleeps in the pump (serving events) until now_us() reaches t.
void sleep_until_us(std::int64_t t);

// Switches to the virtual clock, starting at the given time of day; also
// resets virtual monotonic time to 0.
void use_virtual_clock(std::int64_t time_of_day_ms);
void use_real_clock();
bool virtual_clock();

// Moves the virtual clock forward (running every event that falls due).
void advance_ms(std::int64_t ms);

// ---------------------------------------------------------------- watchers

using Callback = std::function<void()>;
using WatchId = int;

// Calls on_readable / on_writable from the pump while the descriptor is
// ready and the matching want_* predicate (re-evaluated every pass) says so.
// Returns an id for unwatch().  The descriptor stays owned by the caller.
struct FdWatch {
    int fd = -1;
    std::function<bool()> want_read;   // null: always
    std::function<bool()> want_write;  // null: never
    Callback on_readable;
    Callback on_writable;
    Callback on_error;                 // POLLHUP/POLLERR/POLLNVAL
};
WatchId watch(FdWatch w);
void unwatch(WatchId id);

// A one-shot timer at now_ms() + delay; returns an id for cancel().
WatchId after_ms(std::int64_t delay_ms, Callback cb);
void cancel(WatchId id);

// Called at the start of every pump pass (cheap checks: presenter diff,
// tick count).  Returns an id for unwatch().
WatchId every_pass(Callback cb);

// A clock kept above the pump (the PC's timer tick): update() brings it up
// to date at the start of every pass and says whether it moved (a served
// event); next_due_us() is when it next moves, so a sleeping pass wakes for
// it; resync() is called when the pump's clock is switched.  Any of them
// may be null.  Returns an id for unwatch().
struct Ticker {
    std::function<bool()> update;
    std::function<std::int64_t()> next_due_us;
    std::function<void()> resync;
};
WatchId add_ticker(Ticker t);

// ---------------------------------------------------------------- running

// One pass: serve whatever is ready without waiting.
void poll_once();

// One pass that may sleep: until something is served, or timeout_ms passes
// (-1: until the next due timer or ticker, or an outside event).
// On the virtual clock it first gives watched descriptors up to 2 ms of
// real time (bytes from an in-process peer on a pty take a moment through
// the kernel), and only then jumps the clock to the next due event.
void wait(int timeout_ms = -1);

// Sleeps for ms while serving events.
void sleep_ms(std::int64_t ms);

// Counts passes that slept.
std::uint64_t sleeps();

}  // namespace pump
