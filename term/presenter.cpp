// The terminal presenter: shows the adapter's view through ncursesw.  A
// per-pass check compares the view with a shadow of what the terminal
// shows; changes are flushed by a timer at most every 10 ms, and only the
// cells that changed are touched.  The terminal is given back as found at
// exit, on SIGTERM/SIGHUP/SIGINT and when the program aborts.
// Positions are 0-based terminal rows and columns; the view sits top-left.
#define _GNU_SOURCE 1
#include "term/presenter.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "pump/restore.h"
#include "term/cell_look.h"
#include "term/terminal_input.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>


namespace presenter {
namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;
// A change after a quiet spell is drawn at once; changes that follow a
// draw within kBurstWindowUs are gathered and go out kFlushDelayMs after
// it, so a burst (a smooth scroll, a repaint) costs no more output than one
// frame per flush.
constexpr int kFlushDelayMs = 10;
constexpr std::int64_t kBurstWindowUs = 4000;

// PC colour number to curses colour number.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What one terminal cell shows, for the shadow.
struct Shown {
    std::uint8_t ch = 0, attr = 0;
    bool operator==(const Shown&) const = default;
};

struct ViewState {
    bool enabled = true, blink = true, mono = false;
    int cols = 80;
    bool cursor_visible = false;
    int cursor_col = 0, cursor_row = 0;
    std::array<std::uint8_t, 16> colours{};
    bool operator==(const ViewState&) const = default;
};

struct Presenter {
    bool running = false;
    SCREEN* screen = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
    int in_fd = -1, out_fd = -1;
    int pipe_rd = -1;
    termios saved{};
    bool have_saved = false;
    bool utf8 = false;
    int colours = 0;  // 16, 8 or 0
    std::array<bool, 256> pair_made{};
    std::uint64_t bytes = 0;
    std::array<Shown, kCols * kRows> shadow{};
    ViewState shown_state{};
    bool shadow_valid = false;
    bool too_small = false;
    int cursor_mode = -1;
    bool keep_last_screen = false;
    pump::WatchId pass_id = 0;
    pump::WatchId flush_timer = 0;
    std::int64_t last_draw_us = -1'000'000;
};

Presenter g;

// Terminal restoration that is safe inside a signal handler: the saved
// modes and the terminal's own strings for leaving full-screen mode, made
// when the terminal is taken.  It is the presenter's step on the restore
// stack; a stop from outside (job control) runs it too, and resume_terminal
// takes the terminal again once the process continues.
std::string g_restore_bytes;
std::string g_resume_bytes;
termios g_restore_modes{};
termios g_raw_modes{};
bool g_have_raw = false;
int g_restore_fd = -1;
pump::RestoreId g_restore_id = -1;
volatile sig_atomic_t g_resized = 0;

struct sigaction g_old_winch {};
bool g_atexit_registered = false;

void write_in_handler(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
}

void restore_in_handler(void*) {
    if (g_restore_fd < 0) return;
    write_in_handler(g_restore_fd, g_restore_bytes);
    if (g.have_saved) tcsetattr(g_restore_fd, TCSANOW, &g_restore_modes);
}

void resume_terminal(void*);

void on_winch(int) { g_resized = 1; }

// ncurses writes into a pipe; its bytes are passed on to the terminal here,
// counted on the way (bytes_written()).
void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                select(fd + 1, nullptr, &set, nullptr, nullptr);
                continue;
            }
            return;  // the terminal is gone: nothing more to show
        }
        p += w;
        n -= std::size_t(w);
        g.bytes += std::uint64_t(w);
    }
}

void pass_output_on() {
    if (g.out) std::fflush(g.out);
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(g.pipe_rd, buf, sizeof buf);
        if (n > 0) {
            write_all(g.out_fd, buf, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
}

std::string cap(const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

// Pair bg x n + fg; pair 0 cannot be defined, so black on black, which
// shows nothing anyway, is drawn as a blank in pair 0.
short pair_of(int fg, int bg) {
    if (g.colours >= 16) return short(bg * 16 + fg);
    return short((bg & 7) * 8 + (fg & 7));
}

// A PC colour as the terminal's colour number (bright ones only with 16).
short curses_colour(int c) { return short(kCursesColour[c & 7] + (g.colours >= 16 ? (c & 8) : 0)); }

void choose_colours() {
    g.colours = 0;
    g.pair_made.fill(false);
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 256)
        g.colours = 16;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
        g.colours = 8;
}

// The pair for a cell's colours, made the first time a cell needs it: a
// screen uses a handful of the 255, and making them all at start-up took
// about as long as drawing the first frame's cells.
short pair_for(int fg, int bg) {
    const short pair = pair_of(fg, bg);
    if (pair != 0 && !g.pair_made[std::size_t(pair)]) {
        init_pair(pair, curses_colour(fg), curses_colour(bg));
        g.pair_made[std::size_t(pair)] = true;
    }
    return pair;
}

// The line-drawing set for terminals without Unicode: code page 437
// characters and the letter that names their ACS glyph (double lines as
// single ones, the shades as the checker board, the blocks as the block).
struct AcsGlyph {
    std::uint8_t ch;
    char acs;
};
constexpr AcsGlyph kAcsGlyphs[] = {
    {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD4, 'm'},
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'}, {0xDC, '0'}, {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'},
    {0xFE, '0'}, {0x04, '`'}, {0x07, '~'}, {0xF9, '~'}, {0xFA, '~'}, {0xF8, 'f'}, {0xF1, 'g'}, {0x18, '-'},
    {0x1E, '-'}, {0x19, '.'}, {0x1F, '.'}, {0x1A, '+'}, {0x10, '+'}, {0x1B, ','}, {0x11, ','}, {0xF3, 'y'},
    {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'},
};

constexpr std::array<char, 256> kAcsOf = [] {
    std::array<char, 256> t{};
    for (const AcsGlyph& a : kAcsGlyphs) t[a.ch] = a.acs;
    return t;
}();

void draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attr, const DisplayView& v) {
    term::CellLook l = term::look_of(ch, attr, v, g.colours);
    attr_t a = A_NORMAL;
    if (l.bold) a |= A_BOLD;
    if (l.blink) a |= A_BLINK;
    if (l.underline) a |= A_UNDERLINE;
    if (l.reverse) a |= A_REVERSE;
    short pair = 0;
    if (g.colours > 0 && !v.mono) {
        pair = pair_for(l.fg, l.bg);
        if (pair == 0) l.glyph = U' ';
    }
    if (g.utf8) {
        wchar_t w[2] = {wchar_t(l.glyph), 0};
        cchar_t cc;
        setcchar(&cc, w, a, pair, nullptr);
        mvwadd_wch(stdscr, row, col, &cc);
        return;
    }
    chtype c = ' ';
    if (l.glyph != U' ')
        c = kAcsOf[ch] ? NCURSES_ACS(kAcsOf[ch]) : chtype(static_cast<unsigned char>(cp437::to_ascii(ch)));
    mvwaddch(stdscr, row, col, c | a | COLOR_PAIR(pair));
}

ViewState state_of(const DisplayView& v) {
    ViewState s;
    s.enabled = v.enabled;
    s.blink = v.blink;
    s.mono = v.mono;
    s.cols = v.cols;
    s.cursor_visible = v.cursor_visible && v.enabled;
    s.cursor_col = v.cursor_col;
    s.cursor_row = v.cursor_row;
    std::copy(std::begin(v.colours), std::end(v.colours), s.colours.begin());
    return s;
}

bool view_differs() {
    DisplayView v = pc_display();
    if (!g.shadow_valid || state_of(v) != g.shown_state) return true;
    // Asked on every pass: whole rows at a time (the shadow holds cells in
    // the adapter's own character, attribute layout).
    static_assert(sizeof(Shown) == 2);
    const int n = std::min(v.cols, kCols);
    for (int r = 0; r < kRows; ++r)
        if (std::memcmp(v.cells + r * v.cols * 2, &g.shadow[r * kCols], std::size_t(n) * 2) != 0) return true;
    return false;
}

// The terminal's size, from the terminal itself (ncurses only sees a pipe).
bool terminal_size(int fd, int& rows, int& cols) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    cols = ws.ws_col;
    return true;
}

// Sets an environment variable for one scope and puts back what was there.
class EnvOverride {
  public:
    EnvOverride(const char* name, int value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, std::to_string(value).c_str(), 1);
    }
    ~EnvOverride() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// ncurses scrolls the terminal with line feeds at the bottom row and so
// relies on the scroll region being the whole screen; it sets that region
// only when it starts.  After a size change it is set again and the whole
// screen is redrawn, so that nothing relies on what was there.
void reset_scroll_region() {
    const std::string csr = cap("csr");
    if (!csr.empty()) {
        // Straight into the pipe, ahead of the repaint (ncurses flushed its
        // own output at the end of its last update); padding is dropped.
        std::string out;
        for (const char* p = tiparm(csr.c_str(), 0, LINES - 1); p && *p; ++p) {
            if (p[0] == '$' && p[1] == '<') {
                while (*p && *p != '>') ++p;
                if (!*p) break;
                continue;
            }
            out += *p;
        }
        std::fflush(g.out);
        const char* p = out.data();
        std::size_t left = out.size();
        while (left > 0) {
            ssize_t n = ::write(fileno(g.out), p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= std::size_t(n);
        }
    }
    clearok(curscr, TRUE);
}

void follow_resize() {
    if (!g_resized) return;
    g_resized = 0;
    int rows = 0, cols = 0;
    if (terminal_size(g.out_fd, rows, cols)) resizeterm(rows, cols);
    reset_scroll_region();
    g.shadow_valid = false;
}

void set_cursor_mode(int mode) {
    if (mode == g.cursor_mode) return;
    curs_set(mode);
    g.cursor_mode = mode;
}

void draw() {
    follow_resize();
    const bool small = LINES < kRows || COLS < kCols;
    if (small) {
        if (!g.too_small || !g.shadow_valid) {
            werase(stdscr);
            std::string msg = "Please make this window at least 80 x 25 (it is " + std::to_string(COLS) + " x " +
                              std::to_string(LINES) + ")";
            mvwaddnstr(stdscr, 0, 0, msg.c_str(), COLS);
            set_cursor_mode(0);
            wnoutrefresh(stdscr);
            doupdate();
            pass_output_on();
        }
        g.too_small = true;
        g.shadow_valid = true;
        return;
    }
    if (g.too_small) {
        g.too_small = false;
        g.shadow_valid = false;
        werase(stdscr);
    }
    DisplayView v = pc_display();
    ViewState s = state_of(v);
    const bool full = !g.shadow_valid || s.enabled != g.shown_state.enabled || s.blink != g.shown_state.blink ||
                      s.mono != g.shown_state.mono || s.cols != g.shown_state.cols ||
                      s.colours != g.shown_state.colours;
    const int n = std::min(v.cols, kCols);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < n; ++c) {
            const std::uint8_t* p = v.cells + (r * v.cols + c) * 2;
            Shown now{p[0], p[1]};
            Shown& was = g.shadow[r * kCols + c];
            if (full || now != was) {
                draw_cell(r, c, now.ch, now.attr, v);
                was = now;
            }
        }
    if (full)  // a 40-column mode leaves the rest of the 80 columns blank
        for (int r = 0; r < kRows; ++r)
            for (int c = n; c < kCols; ++c) {
                mvwaddch(stdscr, r, c, ' ');
                g.shadow[r * kCols + c] = Shown{};
            }
    g.shown_state = s;
    g.shadow_valid = true;
    if (s.cursor_visible) {
        wmove(stdscr, s.cursor_row, s.cursor_col);
        set_cursor_mode(1);
    } else {
        set_cursor_mode(0);
    }
    wnoutrefresh(stdscr);
    doupdate();
    pass_output_on();
    g.last_draw_us = pump::now_us();
}

void on_pass() {
    if (!g.running) return;
    if (g_resized) g.shadow_valid = false;
    if (g.flush_timer != 0) return;
    if (!view_differs()) return;
    const std::int64_t now = pump::now_us();
    if (now < g.last_draw_us || now - g.last_draw_us >= kBurstWindowUs) {  // also after a clock switch
        draw();
        return;
    }
    const std::int64_t wait_us = g.last_draw_us + kFlushDelayMs * 1000 - now;
    g.flush_timer = pump::after_ms(std::clamp<std::int64_t>((wait_us + 999) / 1000, 0, kFlushDelayMs), [] {
        g.flush_timer = 0;
        if (g.running) draw();
    });
}

void install_signals() {
    struct sigaction sw {};
    sw.sa_handler = on_winch;
    sigemptyset(&sw.sa_mask);
    sw.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sw, &g_old_winch);
}

void restore_signals() { sigaction(SIGWINCH, &g_old_winch, nullptr); }

void stop_at_exit() { stop(); }

// Back from a stop: the terminal's modes and full-screen mode again, and
// the whole screen drawn anew from video memory.
void resume_terminal(void*) {
    if (!g.running) return;
    if (g_have_raw) tcsetattr(g.out_fd, TCSADRAIN, &g_raw_modes);
    write_all(g.out_fd, g_resume_bytes.data(), g_resume_bytes.size());
    vidattr(A_NORMAL);
    clearok(curscr, TRUE);
    g.cursor_mode = -1;
    g.shadow_valid = false;
    draw();
}

}  // namespace

bool start_on(int in_fd, int out_fd, const char* term) {
    if (g.running) return true;
    if (!isatty(in_fd) || !isatty(out_fd)) return false;
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    g.utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    g.in_fd = in_fd;
    g.out_fd = out_fd;
    g.have_saved = tcgetattr(out_fd, &g.saved) == 0;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // a whole repaint fits: ncurses never waits on it
    g.pipe_rd = fds[0];
    g.out = fdopen(fds[1], "w");
    int in_copy = dup(in_fd);
    g.in = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
    if (!g.out || !g.in) {
        if (g.out) std::fclose(g.out); else close(fds[1]);
        if (g.in) std::fclose(g.in); else if (in_copy >= 0) close(in_copy);
        close(g.pipe_rd);
        g.out = g.in = nullptr;
        g.pipe_rd = -1;
        return false;
    }
    {
        // ncurses writes into a pipe, whose size it cannot ask: without the
        // terminal's real size it takes the terminal description's (24 lines
        // for most) and sets a scroll region that leaves the 25th row out.
        use_env(TRUE);
        int rows = 0, cols = 0;
        if (terminal_size(out_fd, rows, cols)) {
            EnvOverride lines("LINES", rows), columns("COLUMNS", cols);
            g.screen = newterm(term, g.out, g.in);
        } else {
            g.screen = newterm(term, g.out, g.in);
        }
    }
    if (!g.screen) {
        std::fclose(g.out);
        std::fclose(g.in);
        close(g.pipe_rd);
        g.out = g.in = nullptr;
        g.pipe_rd = -1;
        return false;
    }
    // The terminal's own modes: raw input, output processing as found.
    if (g.have_saved) {
        termios t = g.saved;
        t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(out_fd, TCSADRAIN, &t);
        g_raw_modes = t;
        g_have_raw = true;
    }
    set_term(g.screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // keys are decoded by the keyboard, not by ncurses
    typeahead(-1);          // and ncurses must never read the input
    choose_colours();
    g.cursor_mode = -1;
    g.shadow_valid = false;
    g.too_small = false;

    g_restore_bytes = cap("sgr0") + cap("cnorm") + cap("rmcup");
    g_resume_bytes = cap("smcup");
    if (g.have_saved) g_restore_modes = g.saved;
    g_restore_fd = out_fd;
    g_restore_id = pump::push_restore(restore_in_handler, nullptr, resume_terminal);
    install_signals();
    // The pump's and the keyboard's state must outlive the exit handler
    // that stops the presenter: make sure they exist before it is registered.
    pump::now_ms();
    kbd::key_waiting();
    if (!g_atexit_registered) {
        std::atexit(stop_at_exit);
        g_atexit_registered = true;
    }

    g.running = true;
    kbd::set_terminal_utf8(g.utf8);
    // xterm's 8-bit meta input reads as Alt only on request: by default a
    // Latin-1 letter typed in a UTF-8 terminal is that letter.
    const char* meta = std::getenv("KORVANE_META_ALT");
    kbd::set_meta_alt(meta && *meta && std::strcmp(meta, "0") != 0);
    kbd::attach_terminal_input(in_fd);
    g.pass_id = pump::every_pass(on_pass);
    // Nothing is drawn yet: the program paints its first frame, and the
    // first pass shows it at once (no blank frame before it, no flush delay).
    g.last_draw_us = pump::now_us() - kBurstWindowUs;
    return true;
}

bool start() {
    if (const char* t = std::getenv("TERM"); !t || !*t || std::strcmp(t, "dumb") == 0) return false;
    return start_on(STDIN_FILENO, STDOUT_FILENO, nullptr);
}

// The terminal's own sequence for the look of a cell, for text written to
// the normal screen after full-screen mode (taken while curses still runs).
// Empty for the console's plain grey on black, which is left to the
// terminal's own colours; blinking is not kept once the program has ended.
static std::string look_sequence(const term::CellLook& l) {
    if (l.fg == 7 && l.bg == 0 && !l.bold && !l.underline && !l.reverse) return {};
    std::string s;
    if (l.bold) s += cap("bold");
    if (l.underline) s += cap("smul");
    if (l.reverse) s += cap("rev");
    for (const auto& [name, c] : {std::pair{"setaf", l.fg}, std::pair{"setab", l.bg}})
        if (const std::string set = cap(name); !set.empty()) s += tiparm(set.c_str(), curses_colour(c));
    return s;
}

// The text of what the adapter shows, as plain lines for the normal screen:
// trailing blanks and blank rows at the bottom left out; in the cells' own
// colours when the terminal has colours and the display is not monochrome.
static std::string last_screen_text() {
    const DisplayView v = pc_display();
    const std::string plain_look = g.colours > 0 && !v.mono ? cap("sgr0") : std::string();
    std::vector<std::string> rows;
    for (int r = 0; r < v.rows && r < kRows; ++r) {
        std::string line, look;
        std::size_t used = 0;
        bool look_at_used = false;   // a look is on where the line is cut
        for (int c = 0; c < v.cols && c < kCols; ++c) {
            const std::uint8_t* p = v.cells + (r * v.cols + c) * 2;
            const term::CellLook l = term::look_of(p[0], p[1], v, g.colours);
            const std::string cell_look = plain_look.empty() ? std::string() : look_sequence(l);
            if (cell_look != look) {
                line += plain_look + cell_look;
                look = cell_look;
            }
            const bool blank = l.glyph == U' ' || l.glyph == 0xA0;
            if (g.utf8) {
                cp437::append_utf8(line, blank ? U' ' : l.glyph);
            } else {
                line += blank ? ' ' : cp437::to_ascii(p[0]);
            }
            if (!blank || !cell_look.empty()) {
                used = line.size();
                look_at_used = !look.empty();
            }
        }
        line.resize(used);
        if (look_at_used) line += plain_look;
        rows.push_back(std::move(line));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string out;
    for (const std::string& r : rows) out += r + "\r\n";
    return out;
}

void keep_last_screen(bool on) { g.keep_last_screen = on; }

void stop() {
    if (!g.running) return;
    // The last frame is drawn before the terminal is given back, so the
    // program's last screen is never lost in the flush delay.
    if (g.flush_timer || view_differs()) draw();
    const std::string last = g.keep_last_screen ? last_screen_text() : std::string();
    g.running = false;
    if (g.pass_id) pump::unwatch(g.pass_id);
    if (g.flush_timer) pump::cancel(g.flush_timer);
    g.pass_id = g.flush_timer = 0;
    kbd::detach_terminal_input();
    set_cursor_mode(1);
    endwin();
    pass_output_on();
    delscreen(g.screen);
    g.screen = nullptr;
    std::fclose(g.out);
    std::fclose(g.in);
    close(g.pipe_rd);
    g.out = g.in = nullptr;
    g.pipe_rd = -1;
    if (g.have_saved) tcsetattr(g.out_fd, TCSADRAIN, &g.saved);
    pump::pop_restore(g_restore_id);
    g_restore_id = -1;
    restore_signals();
    // Leaving full-screen mode took the screen away: what the operator must
    // still read goes to the normal screen as plain lines.
    if (!last.empty()) write_all(g.out_fd, last.data(), last.size());
}

bool running() { return g.running; }

void flush() {
    if (!g.running) return;
    if (g.flush_timer) pump::cancel(g.flush_timer);
    g.flush_timer = 0;
    draw();
}

std::uint64_t bytes_written() { return g.bytes; }

}  // namespace presenter
