// The control panel's state: everything it keeps from one key to the next,
// in one object.  The program makes one (program_main) and hands it to the
// handlers; each test starts with a new one.
#pragma once

#include <cstdint>
#include <string>

#include "channel_list.h"
#include "entry_box.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "on_air_state.h"
#include "tuning_step.h"
#include "winlib/winlib.h"

namespace rxpanel {

struct Panel {
    Panel();
    // Lets go of the callbacks the control port holds into it, and of the
    // entry boxes' last fields.
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The title window (79 x 3 at (0, 0), priority 1, the clock in it) and
    // the panel window (79 x 22 at (0, 3), priority 2), with their records.
    winlib::WINDOW* w1 = nullptr;
    winlib::WINDOW* w2 = nullptr;
    winlib::BORDER b1{}, b2{};
    winlib::COLORS c1{}, c2{};
    int startup_cursor_shape = 0;  // as the program found it

    std::uint8_t port = 0;   // the chosen COM port: 0 = COM1 ... 3 = COM4
    // Why the chosen port is not open (kNone while it is), and the cells of
    // the frame line its note covers.
    r8::PortProblem port_problem = r8::PortProblem::kNone;
    int port_note_col = 0;
    int port_note_cells = 0;
    r8::TakenRecord last{};  // the last record drawn (seq 0 and a blank text before the first)

    char frec[40] = {};          // the frequency entry's seven characters
    std::int16_t memch[3] = {};  // ALT-L: the two channel digit characters
    char notes[29] = {};         // the memo: 26 characters and a NUL
    // The scan code of an extended key typed second in a channel of memory
    // mode, owed to the next console read (-1: none).
    int owed_scan_code = -1;

    // The entry boxes, whose window and virtual screen are made at the first
    // opening and kept.
    EntryBox freq_box;
    EntryBox channel_box;
    EntryBox memo_box;
    EntryBox scan_box;
    std::string scan_prompt;  // the scan box's prompt, which the box points at

    OnAirState on_air;
    ChannelListState channels;  // F5's list, kept for the session

    // Step tuning: the step chosen (kTuningSteps), and the frequency the
    // last step sent while no record has shown it yet (0: none), with when.
    std::size_t tuning_step = kStartStep;
    std::uint32_t step_target_10hz = 0;
    std::int64_t step_sent_ms = 0;

    // The control port's mark: the client count drawn (-1: nothing yet), and
    // whether the port is reachable beyond this computer.
    int shown_clients = -1;
    bool open_to_network = false;
    // The shared line's mark: drawn for a program on the line (1), or the
    // frame in its place (0); -1 before either.
    int shown_line = -1;
    // A dialog covers the whole screen (the help page): the marks are not
    // drawn over it, and are drawn again when it closes.
    int marks_covered = 0;

    bool quitting = false;  // ALT-X was pressed
    // What the screen could not say, for standard error once the terminal is back.
    std::string exit_note;
};

}  // namespace rxpanel
